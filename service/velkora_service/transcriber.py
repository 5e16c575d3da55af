"""Speech to text: through the transcription endpoint when one is set (the voice settings' own, else
the AI settings' OpenAI-compatible address), offline with pocketsphinx otherwise or when it fails.
Says in the log which engine runs whenever that changes."""
import asyncio
import logging
import time
from collections.abc import Awaitable
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

from . import stt_endpoint
from .live_transcription import LiveTranscription
from .llm_http import UpstreamError
from .model_client import ModelClient
from .settings import SettingsState, VoiceSettings
from .stt_endpoint import DEFAULT_MODEL, TranscriptionLink
from .stt_offline import ENGINE as OFFLINE_ENGINE
from .stt_offline import OfflineRecognizer, OfflineUnavailable
from .wav_audio import Speech

log = logging.getLogger("velkora.transcriber")

ENDPOINT_ENGINE = "endpoint"


class TranscriptionError(Exception):
    def __init__(self, status: int, text: str):
        super().__init__(text)
        self.status = status
        self.text = text


@dataclass(frozen=True)
class Transcript:
    text: str
    engine: str
    seconds: float  # length of the audio
    took_seconds: float  # time spent recognising

    def answer(self) -> dict:
        return {"text": self.text, "engine": self.engine, "seconds": round(self.seconds, 3)}


def endpoint_link(settings: SettingsState, voice: VoiceSettings | None = None) -> TranscriptionLink | None:
    """The endpoint to ask with the saved voice settings, or with `voice` when given."""
    voice, ai = voice or settings.voice, settings.ai
    if voice.stt_engine == OFFLINE_ENGINE:
        return None
    model = voice.stt_model or DEFAULT_MODEL
    if voice.stt_base_url:
        return TranscriptionLink(voice.stt_base_url, model, voice.stt_api_key, voice.stt_language)
    if ai is not None and ai.platform == "openai" and ai.base_url:
        return TranscriptionLink(ai.base_url, model, voice.stt_api_key or ai.api_key, voice.stt_language)
    return None


class Transcriber:
    def __init__(self, settings: SettingsState, client: ModelClient, timeout_seconds: float):
        self._settings = settings
        self._client = client
        self._timeout_seconds = timeout_seconds
        self._offline = OfflineRecognizer()
        # Live recognition's pieces must reach the decoder in order: one thread of its own.
        self._decoding = ThreadPoolExecutor(1, thread_name_prefix="recogniser")
        self._engine_said = ""

    def close(self) -> None:
        self._decoding.shutdown(wait=False, cancel_futures=True)

    def prepare(self) -> None:
        """Loads the offline recogniser in the background, so the first utterance is not kept waiting."""
        if endpoint_link(self._settings) is None:
            asyncio.get_running_loop().run_in_executor(None, self._load_offline)

    def _load_offline(self) -> None:
        started = time.perf_counter()
        if self._offline.load():
            # Audio read while the decoder loads is lost (it holds the interpreter): say when it is ready.
            log.info("Offline recogniser ready (loaded in %.1f s)", time.perf_counter() - started)

    def listen_live(self) -> LiveTranscription | None:
        """Recognition that follows an utterance as it is spoken, when the offline recogniser is the
        engine; None when an endpoint is set, since it takes whole recordings."""
        if endpoint_link(self._settings) is not None:
            return None
        return LiveTranscription(self._offline, self._decoding)

    async def transcribe(self, speech: Speech, live_words: Awaitable[str] | None = None,
                         voice: VoiceSettings | None = None) -> Transcript:
        """What was said; raises TranscriptionError when no engine could recognise it. `live_words`:
        the offline recogniser's words for `speech`, worked out while it was spoken; `voice`: settings
        to recognise with instead of the saved ones (the panel's, before they are saved)."""
        started = time.perf_counter()
        link = endpoint_link(self._settings, voice) if live_words is None else None
        if link is not None:
            try:
                text = await stt_endpoint.transcribe(self._client, link, speech.wav(), self._timeout_seconds)
            except UpstreamError as error:
                log.warning("Transcription endpoint %s failed, recognising offline instead: %s", link.url, error.text)
            else:
                self._say_engine(f"{ENDPOINT_ENGINE} {link.url} ({link.model})")
                return Transcript(text, ENDPOINT_ENGINE, speech.seconds, time.perf_counter() - started)
        self._say_engine(f"{OFFLINE_ENGINE} (offline, en-us)")
        try:
            if live_words is None:
                live_words = asyncio.get_running_loop().run_in_executor(None, self._offline.recognise, speech.pcm)
            text = await live_words
        except OfflineUnavailable as error:
            raise TranscriptionError(503, f"离线语音识别不可用：{error}") from None
        return Transcript(text, OFFLINE_ENGINE, speech.seconds, time.perf_counter() - started)

    def _say_engine(self, engine: str) -> None:
        if engine != self._engine_said:
            self._engine_said = engine
            log.info("Speech recognition engine: %s", engine)

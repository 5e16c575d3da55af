"""Listening: the microphone, cut into utterances (hands-free) or held open while the page asks
(push-to-talk), recognised, shown to the pages as "user_text" and answered like typed chat.

Hands-free listening may wait for a wake phrase and stop at a sleep phrase, both matched in the
transcript. With barge-in on, speech while the character talks interrupts it as a click does;
with it off, what is heard while the character talks is its own voice and is not answered.

With the offline recogniser, an utterance is recognised while it is spoken (frame by frame as the
microphone gives them), so its words are ready almost as soon as the silence that ends it."""
import asyncio
import logging
from collections.abc import Awaitable
from dataclasses import dataclass

from .chat import ChatError, ChatRequest, ChatService
from .events import EventHub
from .live_transcription import LiveTranscription
from .mic_capture import MicCapture
from .model_client import ModelLink
from .settings import SettingsState, VoiceSettings
from .speech_player import SpeechPlayer
from .transcriber import Transcriber, TranscriptionError
from .voice_activity import SpeechEnded, SpeechStarted, VoiceActivity
from .wav_audio import Speech

log = logging.getLogger("velkora.listener")


def phrase_in(phrase: str, text: str) -> int:
    """Where `phrase` ends in `text`, matched without regard to case; -1 when absent."""
    wanted = " ".join(phrase.lower().split())
    if not wanted:
        return -1
    found = text.lower().find(wanted)
    return -1 if found < 0 else found + len(wanted)


@dataclass(frozen=True)
class Heard:
    speech: Speech
    live_words: Awaitable[str] | None  # already being recognised when it was heard live


class Listener:
    def __init__(self, settings: SettingsState, transcriber: Transcriber, chat: ChatService, hub: EventHub,
                 speaker: SpeechPlayer):
        self._settings = settings
        self._transcriber = transcriber
        self._chat = chat
        self._hub = hub
        self._speaker = speaker
        self._capture: MicCapture | None = None
        self._activity = VoiceActivity()
        self._held: list[bytes] | None = None  # push-to-talk: the frames while the button is held
        self._live: LiveTranscription | None = None  # the utterance going on, recognised as it comes
        self._awake = True
        self._heard_while_speaking = False
        self._turns: asyncio.Queue[Heard] = asyncio.Queue()
        self._worker: asyncio.Task | None = None

    def start(self) -> None:
        self._worker = asyncio.create_task(self._answer_turns())

    async def stop(self) -> None:
        self._close_microphone()
        if self._worker:
            self._worker.cancel()
            await asyncio.gather(self._worker, return_exceptions=True)

    def apply(self, voice: VoiceSettings) -> str | None:
        """Follows new voice settings: hands-free listening opens the microphone now. Why it cannot, or None."""
        self._close_microphone()
        self._activity = VoiceActivity(voice.silence_ms)
        self._awake = not voice.wake_word.strip()
        if not voice.listens:
            return None
        self._transcriber.prepare()
        if voice.listen_mode == "hands_free":
            return self._open_microphone(voice)
        return None

    def push_to_talk(self, held: bool) -> None:
        """listen_start / listen_stop from the page."""
        voice = self._settings.voice
        if not voice.listens or voice.listen_mode != "push_to_talk":
            log.info("Ignored a push-to-talk message: voice input is off or hands-free")
            return
        if held and self._capture is None:
            self._held = []
            reason = self._open_microphone(voice)
            if reason:
                log.warning("%s", reason)
            else:
                self._live = self._transcriber.listen_live()
        elif not held and self._held is not None:
            frames, self._held = self._held, None
            live, self._live = self._live, None
            self._close_microphone()
            if frames:
                self._turns.put_nowait(Heard(Speech(b"".join(frames)), live.finish() if live else None))
            elif live:
                live.cancel()

    def _open_microphone(self, voice: VoiceSettings) -> str | None:
        loop = asyncio.get_running_loop()
        capture = MicCapture(voice.input_device, lambda frame: loop.call_soon_threadsafe(self._on_frame, frame))
        reason = capture.start()
        if reason:
            log.warning("Voice input cannot listen: %s", reason)
            return reason.text
        self._capture = capture
        log.info("Listening (%s)", voice.listen_mode)
        return None

    def _close_microphone(self) -> None:
        if self._capture:
            self._capture.stop()
            self._capture = None
        if self._live:
            self._live.cancel()
            self._live = None

    def _on_frame(self, frame: bytes) -> None:
        if self._capture is None:
            return  # read just before the microphone closed
        if self._held is not None:
            self._held.append(frame)
            if self._live:
                self._live.feed(frame)
            return
        event = self._activity.feed(frame)
        if isinstance(event, SpeechStarted):
            self._heard_while_speaking = self._speaker.speaking
            if self._heard_while_speaking and self._settings.voice.barge_in:
                log.info("Barge-in: speech while the character talks")
                self._hub.on_interrupt()
                self._hub.broadcast({"type": "interrupt"})
                self._heard_while_speaking = False
            if not self._heard_while_speaking:
                self._live = self._transcriber.listen_live()
                if self._live:
                    self._live.feed(event.pcm)
        elif self._live:  # a frame of the utterance going on, its last one included
            self._live.feed(frame)
        if isinstance(event, SpeechEnded) and not self._heard_while_speaking:
            live, self._live = self._live, None
            self._turns.put_nowait(Heard(Speech(event.pcm), live.finish() if live else None))

    async def _answer_turns(self) -> None:
        while True:
            heard = await self._turns.get()
            try:
                await self._turn(heard)
            except Exception:  # one bad turn must not end listening
                log.exception("Answering what was heard failed")

    async def _turn(self, heard: Heard) -> None:
        speech = heard.speech
        try:
            transcript = await self._transcriber.transcribe(speech, heard.live_words)
        except TranscriptionError as error:
            log.warning("Not recognised: %s", error.text)
            return
        text = self._after_phrases(transcript.text.strip())
        log.info("Heard %.1f s of speech in %.2f s with %s: %d characters", speech.seconds, transcript.took_seconds,
                 transcript.engine, len(text))
        if not text:
            return
        self._hub.broadcast({"type": "user_text", "text": text})
        ai = self._settings.ai
        if ai is None:
            log.warning("Heard %r, but no AI settings have arrived yet: not answered", text)
            return
        request = ChatRequest(text, ModelLink(ai.platform, ai.base_url, ai.model, ai.api_key), ai.system_prompt)
        try:
            await self._chat.reply(request)
        except ChatError as error:
            self._hub.broadcast({"type": "error", "text": error.text})

    def _after_phrases(self, text: str) -> str:
        """What is left to answer once wake and sleep phrases have done their work."""
        voice = self._settings.voice
        if voice.listen_mode != "hands_free":
            return text
        if phrase_in(voice.sleep_word, text) >= 0:
            self._awake = False
            log.info("Sleep phrase heard: listening for the wake phrase only")
            if not voice.wake_word.strip():
                self._close_microphone()
            return ""
        if not self._awake:
            end = phrase_in(voice.wake_word, text)
            if end < 0:
                return ""
            self._awake = True
            log.info("Wake phrase heard")
            text = text[end:].strip(" ,.，。!！")
        return text

"""Speaks replies: one tts_audio clip per sentence, each sent once the page has finished the last.

Replies are spoken one after another by a single worker, so two quick answers never talk over each
other. A reply's sentences may still be arriving while its first ones are spoken; the next sentence
is synthesised while the current one plays. An interrupt from the page drops the reply being spoken
and every one still waiting.
"""
import asyncio
import base64
import itertools
import logging

from .events import EventHub
from .moods import NEUTRAL, Sentence
from .settings import SettingsState
from .speech import SpeechEngines, SpeechError, speakable

log = logging.getLogger("velkora.speech")

TTS_DONE_GRACE_SECONDS = 5.0  # beyond a clip's own length: the page may start it late


class SpokenReply:
    """The sentences of one reply as they are written; close() once the reply is complete."""

    def __init__(self):
        self._sentences: asyncio.Queue[Sentence | None] = asyncio.Queue()

    def add(self, sentences) -> None:
        for sentence in sentences:
            self._sentences.put_nowait(sentence)

    def close(self) -> None:
        self._sentences.put_nowait(None)

    async def next_speakable(self) -> tuple[str, str] | None:
        """(text to speak, mood) of the next sentence with something to say; None at the end."""
        while (sentence := await self._sentences.get()) is not None:
            if text := speakable(sentence.text):
                return text, sentence.mood
        return None


class SpeechPlayer:
    def __init__(
        self, hub: EventHub, settings: SettingsState, engines: SpeechEngines, tts_done_timeout_seconds: float | None
    ):
        self._hub = hub
        self._settings = settings
        self._engines = engines
        self._tts_done_timeout_seconds = tts_done_timeout_seconds
        self._replies: asyncio.Queue[tuple[int, SpokenReply]] = asyncio.Queue()
        self._reply_ids = itertools.count(1)
        self._worker: asyncio.Task | None = None
        self._speaking: asyncio.Task | None = None

    def start(self) -> None:
        self._worker = asyncio.create_task(self._run())

    async def stop(self) -> None:
        if self._worker:
            self._worker.cancel()
            await asyncio.gather(self._worker, return_exceptions=True)

    @property
    def speaking(self) -> bool:
        return self._speaking is not None and not self._speaking.done()

    def open_reply(self) -> SpokenReply:
        """A reply to add sentences to as they come, queued when the voice settings ask for speech."""
        reply = SpokenReply()
        if self._settings.voice.speaks:
            self._replies.put_nowait((next(self._reply_ids), reply))
        return reply

    def say(self, text: str) -> None:
        """Speaks `text` (a reminder the core fires) after the replies already queued."""
        reply = self.open_reply()
        reply.add([Sentence(text, NEUTRAL)])
        reply.close()

    def interrupt(self) -> None:
        """Stops the reply being spoken at once and forgets the ones waiting; later replies speak as usual."""
        dropped = self._replies.qsize()
        while not self._replies.empty():
            self._replies.get_nowait()
        if self._speaking and not self._speaking.done():
            self._speaking.cancel()
            dropped += 1
        if dropped:
            log.info("Interrupted: %d reply(s) no longer spoken", dropped)

    async def _run(self) -> None:
        while True:
            reply_id, reply = await self._replies.get()
            self._speaking = asyncio.create_task(self._speak_reply(reply_id, reply))
            try:
                await asyncio.wait({self._speaking})
            finally:
                self._speaking.cancel()  # only does something when this worker itself is being stopped
            if not self._speaking.cancelled() and self._speaking.exception():
                # One bad reply must not silence every later one.
                log.error("Speaking a reply failed", exc_info=self._speaking.exception())

    async def _speak_reply(self, reply_id: int, reply: SpokenReply) -> None:
        voice = self._settings.voice
        if not voice.speaks:
            return
        if self._hub.client_count == 0:
            log.info("No page is connected to /ws: reply not spoken")
            return
        engine = self._engines.pick(voice.tts_engine)
        if engine is None:
            return

        def synthesis(text: str) -> asyncio.Task:
            task = asyncio.create_task(self._engines.synthesize(engine, text, voice.voice_style))
            # Marks a failure as seen even when the task is dropped unawaited (reply cut short).
            task.add_done_callback(lambda done: done.cancelled() or done.exception())
            return task

        following = await reply.next_speakable()
        upcoming = synthesis(following[0]) if following else None
        number = 0
        try:
            while upcoming:
                (text, mood), current = following, upcoming
                number += 1
                # Whether this clip is the last is known once the next sentence, or the end, has come.
                following = await reply.next_speakable()
                upcoming = synthesis(following[0]) if following else None
                try:
                    clip = await current
                except SpeechError as error:
                    log.warning("Sentence %d not spoken: %s", number, error)
                    continue
                if not self._settings.voice.speaks or self._hub.client_count == 0:
                    return  # voice switched off, or the page went away, mid-reply
                timeout = self._tts_done_timeout_seconds or clip.seconds + TTS_DONE_GRACE_SECONDS
                event = {
                    "type": "tts_audio",
                    "text": text,
                    "audio": base64.b64encode(clip.mp3).decode("ascii"),
                    # Lets the page time the face to the clip and know when the reply's speech ends.
                    "data": {"reply": reply_id, "mood": mood, "last": following is None},
                }
                if not await self._hub.play_clip(event, timeout):
                    log.info("No tts_done within %.1f s of clip %d: going on", timeout, number)
        finally:
            if upcoming:
                upcoming.cancel()

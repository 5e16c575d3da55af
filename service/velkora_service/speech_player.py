"""Speaks replies: one tts_audio clip per sentence, each sent once the page has finished the last.

Replies are spoken one after another by a single worker, so two quick answers never talk over each
other. A reply's sentences may still be arriving while its first ones are spoken; the next sentence
is synthesised while the current one plays. A clip goes out as soon as it is synthesised and it is
known whether more will follow (words after it have begun, or the reply has ended). An interrupt
from the page drops the reply being spoken and every one still waiting.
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
        self._sentences: list[Sentence] = []
        self._taken = 0  # sentences the speaker has taken
        self._sure_after = 0  # more is certain to be said after this many sentences
        self._closed = False
        self._changed = asyncio.Event()

    def add(self, sentences) -> None:
        self._sentences.extend(sentences)
        self._changed.set()

    def goes_on(self) -> None:
        """Words have begun after the sentences added so far: more is certain to be said."""
        self._sure_after = len(self._sentences)
        self._changed.set()

    def close(self) -> None:
        self._closed = True
        self._changed.set()

    async def _change(self) -> None:
        self._changed.clear()
        await self._changed.wait()

    async def next_speakable(self) -> tuple[str, str, int] | None:
        """(text to speak, mood, its place in the reply) of the next sentence with something to say;
        None at the end."""
        while True:
            while self._taken < len(self._sentences):
                sentence = self._sentences[self._taken]
                self._taken += 1
                if text := speakable(sentence.text):
                    return text, sentence.mood, self._taken
            if self._closed:
                return None
            await self._change()

    async def more_after(self, place: int) -> bool:
        """Whether anything is to be said after the sentence at `place`, as soon as that is known."""
        while True:
            if self._sure_after >= place or any(speakable(sentence.text) for sentence in self._sentences[place:]):
                return True
            if self._closed:
                return False
            await self._change()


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

        started: list[asyncio.Task] = []

        def synthesis(text: str) -> asyncio.Task:
            task = asyncio.create_task(self._engines.synthesize(engine, text, voice.voice_style))
            # Marks a failure as seen even when the task is dropped unawaited (reply cut short).
            task.add_done_callback(lambda done: done.cancelled() or done.exception())
            started.append(task)
            return task

        def fetch_next() -> asyncio.Task:
            """The next sentence and its synthesis, started as soon as it is written."""
            async def fetch():
                following = await reply.next_speakable()
                return (following, synthesis(following[0])) if following else None

            return asyncio.create_task(fetch())

        current, upcoming, number = await fetch_next(), None, 0
        try:
            while current:
                (text, mood, place), clip_task = current
                number += 1
                upcoming = fetch_next()
                # Whether this clip is the last is known once words after it have begun, or the reply has ended.
                last = not await reply.more_after(place)
                try:
                    clip = await clip_task
                except SpeechError as error:
                    log.warning("Sentence %d not spoken: %s", number, error)
                    current = await upcoming
                    continue
                if not self._settings.voice.speaks or self._hub.client_count == 0:
                    return  # voice switched off, or the page went away, mid-reply
                timeout = self._tts_done_timeout_seconds or clip.seconds + TTS_DONE_GRACE_SECONDS
                event = {
                    "type": "tts_audio",
                    "text": text,
                    "audio": base64.b64encode(clip.mp3).decode("ascii"),
                    # Lets the page time the face to the clip and know when the reply's speech ends.
                    "data": {"reply": reply_id, "mood": mood, "last": last},
                }
                if not await self._hub.play_clip(event, timeout):
                    log.info("No tts_done within %.1f s of clip %d: going on", timeout, number)
                current = await upcoming
        finally:
            for task in (upcoming, *started):
                if task:
                    task.cancel()  # nothing happens to one that has finished

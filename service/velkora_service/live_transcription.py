"""Offline recognition that follows an utterance while it is spoken: each piece of audio goes to the
decoder as it arrives, on the recogniser's own thread and in order, so the words are ready moments
after the speaker stops instead of a recognition's length later."""
import asyncio
from concurrent.futures import ThreadPoolExecutor

from .stt_offline import LiveUtterance, OfflineRecognizer


class LiveTranscription:
    def __init__(self, recognizer: OfflineRecognizer, thread: ThreadPoolExecutor):
        self._loop = asyncio.get_running_loop()
        self._thread = thread
        self._utterance = LiveUtterance(recognizer)
        self._run(self._utterance.begin)

    def _run(self, call, *args) -> asyncio.Future:
        return self._loop.run_in_executor(self._thread, call, *args)

    def feed(self, pcm: bytes) -> None:
        self._run(self._utterance.feed, pcm)

    def finish(self) -> asyncio.Future[str]:
        """The words, once the decoder has caught up with what was fed; raises OfflineUnavailable."""
        return self._run(self._utterance.finish)

    def cancel(self) -> None:
        """The utterance is not wanted after all (the microphone closed while it went on)."""
        self._run(self._utterance.cancel)

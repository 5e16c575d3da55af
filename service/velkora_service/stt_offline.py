"""Offline speech recognition with pocketsphinx and Debian's US-English model. Blocking: call it from
an executor. The decoder takes seconds to load, so it is loaded once, on first use.

A recording is recognised whole (recognise), or an utterance while it is still being spoken
(LiveUtterance): its audio goes to the decoder piece by piece, so little is left to do once it ends."""
import threading
from importlib.util import find_spec
from pathlib import Path

MODEL_DIR = Path("/usr/share/pocketsphinx/model/en-us")
ENGINE = "pocketsphinx"


class OfflineUnavailable(Exception):
    """What is missing, for the user."""


def missing() -> str | None:
    if find_spec("pocketsphinx") is None:
        return "没有安装 python3-pocketsphinx"
    if not (MODEL_DIR / "en-us").is_dir():
        return f"没有英语语音模型 {MODEL_DIR}（pocketsphinx-en-us）"
    return None


class OfflineRecognizer:
    def __init__(self):
        self._decoder = None
        self._lock = threading.Lock()  # one decoder, one utterance at a time

    def _load(self):
        reason = missing()
        if reason:
            raise OfflineUnavailable(reason)
        from pocketsphinx import Decoder

        config = Decoder.default_config()
        config.set_string("-hmm", str(MODEL_DIR / "en-us"))
        config.set_string("-lm", str(MODEL_DIR / "en-us.lm.bin"))
        config.set_string("-dict", str(MODEL_DIR / "cmudict-en-us.dict"))
        config.set_string("-logfn", "/dev/null")
        return Decoder(config)

    def load(self) -> bool:
        """Loads the decoder now, when it can be: whether this call loaded it. A failure is reported
        when recognising."""
        try:
            with self._lock:
                loading = self._decoder is None
                self._loaded()
        except OfflineUnavailable:
            return False
        return loading

    def _loaded(self):
        if self._decoder is None:
            self._decoder = self._load()
        return self._decoder

    def recognise(self, pcm: bytes) -> str:
        """The words heard in 16 kHz mono 16-bit `pcm`; raises OfflineUnavailable."""
        with self._lock:
            self._loaded()
            self._decoder.start_utt()
            self._decoder.process_raw(pcm, False, True)
            self._decoder.end_utt()
            hypothesis = self._decoder.hyp()
        return hypothesis.hypstr if hypothesis else ""

    def begin(self) -> None:
        """Starts an utterance fed piece by piece; the decoder is its own until finish()."""
        self._lock.acquire()
        try:
            self._loaded().start_utt()
        except BaseException:
            self._lock.release()
            raise

    def feed(self, pcm: bytes) -> None:
        self._decoder.process_raw(pcm, False, False)

    def finish(self) -> str:
        try:
            self._decoder.end_utt()
            hypothesis = self._decoder.hyp()
        finally:
            self._lock.release()
        return hypothesis.hypstr if hypothesis else ""


class LiveUtterance:
    """One utterance recognised while it is spoken: begin(), feed() each piece, then finish() or cancel().
    Blocking, and the calls must run one after another on one thread (the decoder's lock is taken in
    begin and given back in finish)."""

    def __init__(self, recognizer: OfflineRecognizer):
        self._recognizer = recognizer
        self._open = False
        self._failure: Exception | None = None

    def begin(self) -> None:
        try:
            self._recognizer.begin()
        except Exception as failure:  # said by finish(), where someone waits for the words
            self._failure = failure
        else:
            self._open = True

    def feed(self, pcm: bytes) -> None:
        if self._open:
            self._recognizer.feed(pcm)

    def finish(self) -> str:
        """The words heard; raises OfflineUnavailable, or what the decoder raised when it began."""
        if self._failure:
            raise self._failure
        self._open = False
        return self._recognizer.finish()

    def cancel(self) -> None:
        if self._open:
            self._open = False
            self._recognizer.finish()

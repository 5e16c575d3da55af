"""Offline speech recognition with pocketsphinx and Debian's US-English model. Blocking: call it from
an executor. The decoder takes seconds to load, so it is loaded once, on first use."""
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

    def load(self) -> None:
        """Loads the decoder now, when it can be; a failure is reported when recognising."""
        try:
            with self._lock:
                self._loaded()
        except OfflineUnavailable:
            pass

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

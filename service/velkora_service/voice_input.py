"""Voice input (wake word, speech recognition): finds out what it would need and says once what is missing.

Listening itself is not part of this service yet; when the user turns it on we report plainly why it
cannot run, so typed chat is known to be the way in.
"""
import glob
import logging
import sys
from importlib.util import find_spec
from pathlib import Path

from .settings import VoiceSettings

log = logging.getLogger("velkora.voice_input")


def microphone_present() -> bool | None:
    """True/False from ALSA's capture devices on Linux; None where we cannot tell."""
    if not sys.platform.startswith("linux"):
        return None
    return bool(glob.glob("/dev/snd/pcmC*D*c"))


class VoiceInput:
    def __init__(self, service_dir: Path):
        self._models_dir = service_dir / "models"
        self._reported: set[str] = set()

    def missing_parts(self, stt_engine: str) -> list[str]:
        missing = []
        if microphone_present() is False:
            missing.append("没有找到麦克风")
        if find_spec("vosk") is None:
            missing.append("没有安装 vosk")
        if not (self._models_dir / stt_engine).is_dir():
            missing.append(f"没有语音识别模型 {self._models_dir / stt_engine}")
        return missing

    def check(self, voice: VoiceSettings) -> str | None:
        """Why voice input cannot run with these settings (logged once per reason); None when it is off."""
        if not voice.listens:
            return None
        missing = self.missing_parts(voice.stt_engine) or ["此版本尚不支持语音输入"]
        reason = "语音输入不可用：" + "，".join(missing) + "；打字聊天不受影响"
        if reason not in self._reported:
            self._reported.add(reason)
            log.warning("%s", reason)
        return reason

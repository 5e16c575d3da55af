"""Voice input's parts (microphone access, recogniser): finds out what is missing for the chosen
engine and says it once, so typed chat is known to be the way in."""
import logging
from importlib.util import find_spec

from . import stt_offline
from .settings import VoiceSettings

log = logging.getLogger("velkora.voice_input")

RETIRED_ENGINES = ("vosk-model-small-cn-0.22",)


def missing_parts(stt_engine: str) -> list[str]:
    if stt_engine in RETIRED_ENGINES:
        return [f"不再支持 {stt_engine}，请在语音设置中选择 pocketsphinx（离线）或 endpoint（语音识别接口）"]
    missing = [] if find_spec("pyaudio") else ["没有安装 python3-pyaudio"]
    if stt_engine == stt_offline.ENGINE and (reason := stt_offline.missing()):
        missing.append(reason)
    return missing


class VoiceInput:
    def __init__(self):
        self._reported: set[str] = set()

    def check(self, voice: VoiceSettings) -> str | None:
        """Why voice input cannot run with these settings (logged once per reason); None when it can or is off."""
        missing = missing_parts(voice.stt_engine) if voice.listens else []
        if not missing:
            return None
        reason = "语音输入不可用：" + "，".join(missing) + "；打字聊天不受影响"
        if reason not in self._reported:
            self._reported.add(reason)
            log.warning("%s", reason)
        return reason

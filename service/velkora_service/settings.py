"""The user's settings records as the core pushes them: checked field by field, then kept in memory.

Messages about a bad record name the key and the field but never its value (an unknown engine name
aside): a record may carry the API key or the account password.
"""
import json
import logging
from dataclasses import dataclass, field
from typing import Callable

log = logging.getLogger("velkora.settings")

TTS_ENGINES = ("", "edge_tts", "espeak-ng")  # "" means no speech
# "" means no voice input; "endpoint" recognises through a transcription endpoint, offline when it fails.
STT_ENGINES = ("", "endpoint", "pocketsphinx", "vosk-model-small-cn-0.22")
LISTEN_MODES = ("push_to_talk", "hands_free")


class SettingsError(ValueError):
    """Why a record was refused; safe to show to the user."""


@dataclass(frozen=True)
class AISettings:
    platform: str
    model: str
    base_url: str
    api_key: str = field(repr=False)
    system_prompt: str


@dataclass(frozen=True)
class VoiceSettings:
    enable_voice: bool
    wake_word: str
    sleep_word: str
    stt_engine: str
    tts_engine: str
    voice_style: str
    # Added later: records stored before them load with these defaults.
    stt_base_url: str = ""  # "" means the AI settings' address when that is OpenAI-compatible
    stt_api_key: str = field(default="", repr=False)
    stt_model: str = ""
    stt_language: str = ""
    listen_mode: str = "push_to_talk"
    barge_in: bool = False  # off: without headphones the character would hear itself
    input_device: str = ""  # "" means the default
    silence_ms: int = 600  # this much silence ends an utterance

    @property
    def speaks(self) -> bool:
        return self.enable_voice and self.tts_engine != ""

    @property
    def listens(self) -> bool:
        return self.enable_voice and self.stt_engine != ""


@dataclass(frozen=True)
class Live2dModelOption:
    label: str
    value: str
    model_path: str
    model_name: str


@dataclass(frozen=True)
class Live2dSettings:
    live2d_model_label: str
    selected_model_option: Live2dModelOption | None
    # Seconds left alone before the character dozes, 0 for never; None in records stored before it existed.
    sleep_delay_seconds: int | None = None


@dataclass(frozen=True)
class AccountSettings:
    username: str
    email: str
    password: str = field(repr=False)


@dataclass(frozen=True)
class BackendSettings:
    port: int


VOICE_OFF = VoiceSettings(False, "", "", "", "", "")


def _kind(value) -> str:
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "布尔值"
    if isinstance(value, int):
        return "整数"
    if isinstance(value, float):
        return "小数"
    if isinstance(value, str):
        return "字符串"
    if isinstance(value, list):
        return "数组"
    return "对象"


# A field reader takes (value, where) and returns the value or raises SettingsError.
def _text(value, where: str) -> str:
    if not isinstance(value, str):
        raise SettingsError(f"{where} 应为字符串，收到{_kind(value)}")
    return value


def _flag(value, where: str) -> bool:
    if not isinstance(value, bool):
        raise SettingsError(f"{where} 应为布尔值（true 或 false），收到{_kind(value)}")
    return value


def _port(value, where: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= 65535:
        shown = "超出范围的整数" if isinstance(value, int) and not isinstance(value, bool) else _kind(value)
        raise SettingsError(f"{where} 应为 0 到 65535 的整数，收到{shown}")
    return value


def _seconds(value, where: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int) or not 0 <= value <= 2**31 - 1:
        shown = "负数或过大的整数" if isinstance(value, int) and not isinstance(value, bool) else _kind(value)
        raise SettingsError(f"{where} 应为不小于 0 的整数（秒），收到{shown}")
    return value


def _milliseconds(value, where: str) -> int:
    if isinstance(value, bool) or not isinstance(value, int) or not 100 <= value <= 5000:
        raise SettingsError(f"{where} 应为 100 到 5000 的整数（毫秒）")
    return value


def _one_of(choices: tuple[str, ...]) -> Callable:
    def read(value, where: str) -> str:
        if _text(value, where) not in choices:
            listed = "、".join(f"“{choice}”" for choice in choices)
            raise SettingsError(f"{where} 不支持“{value}”，可选：{listed}")
        return value

    return read


def _object(value, where: str) -> dict:
    if not isinstance(value, dict):
        raise SettingsError(f"{where} 应为 JSON 对象，收到{_kind(value)}")
    return value


def _record(record_type, readers: dict[str, Callable]) -> Callable:
    """A reader for a record: listed fields required unless _Optional; members it does not know are ignored."""

    def read(value, where: str):
        members = _object(value, where)
        fields = {}
        for name, reader in readers.items():
            if isinstance(reader, _Defaulted):
                if members.get(name) is not None:
                    fields[name] = reader.reader(members[name], f"{where} 的字段 {name}")
                continue
            if name not in members and not isinstance(reader, _Optional):
                raise SettingsError(f"{where} 缺少字段 {name}")
            fields[name] = reader(members.get(name), f"{where} 的字段 {name}")
        return record_type(**fields)

    return read


class _Defaulted:
    """A field that may be missing or null: then the record type's own default applies."""

    def __init__(self, reader: Callable):
        self.reader = reader


class _Optional:
    """A field that may be missing or null (read as None)."""

    def __init__(self, reader: Callable):
        self.reader = reader

    def __call__(self, value, where: str):
        return None if value is None else self.reader(value, where)


_model_option = _record(Live2dModelOption, {"label": _text, "value": _text, "model_path": _text, "model_name": _text})

_RECORD_READERS: dict[str, Callable] = {
    "ai_settings": _record(
        AISettings, {"platform": _text, "model": _text, "base_url": _text, "api_key": _text, "system_prompt": _text}
    ),
    "voice_settings": _record(
        VoiceSettings,
        {
            "enable_voice": _flag,
            "wake_word": _text,
            "sleep_word": _text,
            "stt_engine": _one_of(STT_ENGINES),
            "tts_engine": _one_of(TTS_ENGINES),
            "voice_style": _text,
            "stt_base_url": _Defaulted(_text),
            "stt_api_key": _Defaulted(_text),
            "stt_model": _Defaulted(_text),
            "stt_language": _Defaulted(_text),
            "listen_mode": _Defaulted(_one_of(LISTEN_MODES)),
            "barge_in": _Defaulted(_flag),
            "input_device": _Defaulted(_text),
            "silence_ms": _Defaulted(_milliseconds),
        },
    ),
    "live2d_settings": _record(
        Live2dSettings,
        {
            "live2d_model_label": _text,
            "selected_model_option": _Optional(_model_option),
            "sleep_delay_seconds": _Optional(_seconds),
        },
    ),
    "account_settings": _record(AccountSettings, {"username": _text, "email": _text, "password": _text}),
    # The core's own record (its port); accepted so a full push never fails, and otherwise unused here.
    "backend_settings": _record(BackendSettings, {"port": _port}),
}

SETTINGS_KEYS = tuple(_RECORD_READERS)


def parse_record(key: str, value_text: str):
    """The record that `value_text` (JSON text) holds for `key`; raises SettingsError saying what is wrong."""
    reader = _RECORD_READERS.get(key)
    if reader is None:
        raise SettingsError(f"未知的设置项“{key}”，可用的有：{', '.join(SETTINGS_KEYS)}")
    try:
        value = json.loads(value_text)
    except json.JSONDecodeError as error:
        raise SettingsError(f"{key} 的内容不是有效的 JSON（第 {error.lineno} 行第 {error.colno} 列：{error.msg}）") from None
    return reader(value, key)


class SettingsState:
    """The latest accepted record of each key; until one arrives, voice stays off."""

    def __init__(self):
        self._records: dict[str, object] = {}

    def apply(self, key: str, value_text: str) -> object:
        """Checks and keeps the record; raises SettingsError and keeps the old one when it is refused."""
        record = parse_record(key, value_text)
        self._records[key] = record
        log.info("Settings %s updated", key)
        return record

    @property
    def voice(self) -> VoiceSettings:
        return self._records.get("voice_settings", VOICE_OFF)

    @property
    def ai(self) -> AISettings | None:
        return self._records.get("ai_settings")

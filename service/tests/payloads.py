"""Request bodies the core sends, filled with test values."""
import json

from fake_model import FakeModel

API_KEY = "sk-test-7f3a9c1e5b2d4f60"
SYSTEM_PROMPT = "你是 Velkora 的桌面伙伴。"


def chat_body(model: FakeModel, platform: str, message: str = "你好", **overrides: str) -> dict:
    body = {
        "message": message,
        "platform": platform,
        "model": "fake-model",
        "base_url": model.base_url(platform),
        "api_key": API_KEY,
        "system_prompt": SYSTEM_PROMPT,
    }
    return {**body, **overrides}


def voice_settings(**overrides) -> dict:
    """A /set_setting body turning speech on with edge_tts, as the settings page offers it."""
    record = {"enable_voice": True, "wake_word": "你好", "sleep_word": "再见", "stt_engine": "",
              "tts_engine": "edge_tts", "voice_style": ""}
    return {"key": "voice_settings", "value": json.dumps({**record, **overrides})}


def ai_settings(model: FakeModel, platform: str = "openai", **overrides: str) -> dict:
    """A /set_setting body with the AI settings the core pushes, pointing at the fake model."""
    record = {"platform": platform, "model": "fake-model", "base_url": model.base_url(platform), "api_key": API_KEY,
              "system_prompt": SYSTEM_PROMPT}
    return {"key": "ai_settings", "value": json.dumps({**record, **overrides})}

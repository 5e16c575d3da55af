import json

import pytest

from payloads import API_KEY

PASSWORD = "hunter2-correct-horse"
AI = {"platform": "openai", "model": "gpt-4o-mini", "base_url": "https://api.openai.com/v1", "api_key": API_KEY,
      "system_prompt": "你是桌面伙伴。"}
VOICE = {"enable_voice": True, "wake_word": "你好", "sleep_word": "再见", "stt_engine": "", "tts_engine": "edge_tts",
         "voice_style": ""}
OPTION = {"label": "Haru", "value": "haru", "model_path": "./models/Haru/", "model_name": "Haru.model3.json"}
ACCOUNT = {"username": "mei", "email": "mei@example.com", "password": PASSWORD}


def without(record: dict, name: str) -> dict:
    return {key: value for key, value in record.items() if key != name}


def set_setting(service, key: str, value) -> tuple[int, dict | str]:
    text_value = value if isinstance(value, str) else json.dumps(value)
    status, text = service.post("/set_setting", {"key": key, "value": text_value})
    return status, json.loads(text) if status == 200 else text


@pytest.mark.parametrize(
    ("key", "record"),
    [
        ("ai_settings", AI),
        ("ai_settings", {**AI, "platform": "ollama", "api_key": "", "extra": [1, 2]}),
        ("voice_settings", VOICE),
        ("voice_settings", {**VOICE, "enable_voice": False, "tts_engine": ""}),
        ("voice_settings", {**VOICE, "tts_engine": "espeak-ng", "stt_engine": "vosk-model-small-cn-0.22"}),
        ("live2d_settings", {"live2d_model_label": "Haru"}),
        ("live2d_settings", {"live2d_model_label": "Haru", "selected_model_option": None}),
        ("live2d_settings", {"live2d_model_label": "Haru", "selected_model_option": OPTION}),
        ("live2d_settings", {"live2d_model_label": "Haru", "selected_model_option": None, "sleep_delay_seconds": 0}),
        ("live2d_settings", {"live2d_model_label": "Haru", "sleep_delay_seconds": 300}),
        ("account_settings", {**ACCOUNT, "remember": True}),
        ("backend_settings", {"port": 8888}),
    ],
)
def test_accepts_valid_records(shared_service, key, record):
    status, result = set_setting(shared_service, key, record)
    assert status == 200
    assert result["success"] is True and result["data"] is None, result
    assert key in result["message"]
    assert API_KEY not in result["message"] and PASSWORD not in result["message"]


@pytest.mark.parametrize(
    ("key", "value", "reason"),
    [
        ("ai_settings", "{not json", "不是有效的 JSON"),
        ("ai_settings", "[]", "ai_settings 应为 JSON 对象，收到数组"),
        ("theme_settings", json.dumps(AI), "未知的设置项“theme_settings”"),
        ("ai_settings", without(AI, "system_prompt"), "ai_settings 缺少字段 system_prompt"),
        ("ai_settings", {**AI, "platform": 1}, "字段 platform 应为字符串，收到整数"),
        ("voice_settings", {**VOICE, "enable_voice": "yes"}, "字段 enable_voice 应为布尔值"),
        ("voice_settings", without(VOICE, "voice_style"), "缺少字段 voice_style"),
        ("voice_settings", {**VOICE, "tts_engine": "doubao"}, "tts_engine 不支持“doubao”"),
        ("voice_settings", {**VOICE, "stt_engine": "whisper"}, "stt_engine 不支持“whisper”"),
        ("live2d_settings", {"selected_model_option": None}, "缺少字段 live2d_model_label"),
        ("live2d_settings", {"live2d_model_label": "H", "selected_model_option": without(OPTION, "model_name")},
         "selected_model_option 缺少字段 model_name"),
        ("live2d_settings", {"live2d_model_label": "H", "selected_model_option": "Haru"},
         "selected_model_option 应为 JSON 对象，收到字符串"),
        ("live2d_settings", {"live2d_model_label": "H", "sleep_delay_seconds": -5},
         "sleep_delay_seconds 应为不小于 0 的整数（秒），收到负数或过大的整数"),
        ("live2d_settings", {"live2d_model_label": "H", "sleep_delay_seconds": "300"},
         "sleep_delay_seconds 应为不小于 0 的整数（秒），收到字符串"),
        ("account_settings", {**ACCOUNT, "email": None}, "字段 email 应为字符串，收到null"),
        ("account_settings", {**ACCOUNT, "username": 7}, "字段 username 应为字符串"),
        ("account_settings", without(ACCOUNT, "password"), "缺少字段 password"),
        ("backend_settings", {"port": 70000}, "port 应为 0 到 65535 的整数"),
        ("backend_settings", {"port": "8888"}, "port 应为 0 到 65535 的整数，收到字符串"),
        ("backend_settings", {"port": True}, "port 应为 0 到 65535 的整数，收到布尔值"),
    ],
)
def test_refuses_bad_records_with_the_reason_and_no_secret(shared_service, key, value, reason):
    status, result = set_setting(shared_service, key, value)
    assert status == 200
    assert result["success"] is False and result["data"] is None, result
    assert reason in result["message"]
    assert API_KEY not in result["message"] and PASSWORD not in result["message"]


@pytest.mark.parametrize(
    "body",
    [b"{not json", b"[1, 2]", b'"ai_settings"', {"key": "ai_settings"}, {"key": "ai_settings", "value": AI},
     {"key": 1, "value": "{}"}],
)
def test_refuses_a_body_of_the_wrong_shape(shared_service, body):
    status, text = shared_service.post("/set_setting", body)
    assert status == 400
    assert "JSON" in text


def test_never_logs_secrets(shared_service):
    set_setting(shared_service, "ai_settings", AI)
    set_setting(shared_service, "account_settings", ACCOUNT)
    set_setting(shared_service, "account_settings", {**ACCOUNT, "email": 5})
    log = shared_service.log()
    assert "account_settings" in log
    assert API_KEY not in log and PASSWORD not in log


def test_voice_input_reports_what_is_missing_once(shared_service):
    for _ in range(2):
        vosk = {**VOICE, "stt_engine": "vosk-model-small-cn-0.22"}
        status, result = set_setting(shared_service, "voice_settings", vosk)
        assert status == 200 and result["success"] is True
        assert "语音输入不可用" in result["message"] and "打字聊天不受影响" in result["message"]
    assert shared_service.log().count("语音输入不可用") == 1

"""Settings pushes and chat over HTTP to a stand-in service: requests as sent, answers as read,
every failure's text, and secrets kept out of the log."""

import json
import time

from conftest import READY_TIMEOUT, free_port

AI = {"platform": "openai", "model": "gpt-x", "base_url": "http://model.invalid/v1", "api_key": "sk-very-secret",
      "system_prompt": "be brief"}
ACCOUNT = {"username": "ann", "email": "ann@example.com", "password": "hunter2-secret"}
LIVE2D = {"live2d_model_label": "Hiyori", "selected_model_option": None}
VOICE = {"enable_voice": True, "wake_word": "hi", "sleep_word": "bye", "stt_engine": "vosk", "tts_engine": "edge",
         "voice_style": "calm", "stt_api_key": "sk-stt-secret", "listen_mode": "hands_free", "silence_ms": 800}
ALL_SETTINGS = {"ai_settings": AI, "account_settings": ACCOUNT, "live2d_settings": LIVE2D, "voice_settings": VOICE}

OK_RESULT = json.dumps({"success": True, "message": "ok", "data": None})


def assert_no_secret_logged(app):
    for line in app.lines + app.errors:
        assert not any(secret in line for secret in ("sk-very-secret", "hunter2-secret", "sk-stt-secret")), \
            f"secret in the log: {line!r}"


def save(app, settings):
    for key, record in settings.items():
        app.ok("save_settings", {"key": key, "settings": record})


# --- chat ------------------------------------------------------------------------------------------

def test_chat_posts_the_message_with_the_ai_settings_and_returns_the_reply(served):
    app, service = served
    save(app, {"ai_settings": AI})
    assert app.ok("chat", {"message": "你好", "key": "ai_settings", "unused": 1}) == "echo: 你好"
    request = service.requests("/chat")[-1]
    assert json.loads(request["body"]) == {"message": "你好", **AI}
    assert list(json.loads(request["body"])) == ["message", "platform", "model", "base_url", "api_key",
                                                 "system_prompt"]
    assert request["headers"]["Host"] == f"127.0.0.1:{service.port}" and "Origin" not in request["headers"]
    assert request["headers"]["Content-Type"] == "application/json"
    app.wait_for_line("Reply from Python: echo: 你好")
    assert "发送消息: 你好" in app.lines
    assert_no_secret_logged(app)


def test_chat_without_ai_settings_asks_for_them_and_sends_nothing(served):
    app, service = served
    answer = app.call("chat", {"message": "hi", "key": "ai_settings"})
    assert answer.get("error") == "请先在设置中配置AI参数", answer
    assert service.requests("/chat") == []


def test_chat_with_a_key_holding_another_record_fails_the_typed_read(served):
    app, service = served
    save(app, {"voice_settings": VOICE})
    answer = app.call("chat", {"message": "hi", "key": "voice_settings"})
    assert answer.get("error", "").startswith("获取AI设置失败: missing field"), answer
    assert app.call("chat", {"message": "hi", "key": "nothing_here"}).get("error") == "请先在设置中配置AI参数"
    assert service.requests("/chat") == []


# (answer body with status 200, reply the page gets)
REPLIES = [
    ('{"content": "c"}', "c"),
    ('{"message": "m", "reply": "r"}', "r"),
    ('{"reply": null, "content": "c"}', "c"),
    ('{"reply": "", "content": "c"}', ""),
    ("{}", "抱歉，我无法理解你的问题"),
]


def test_chat_takes_the_first_present_reply_field(served):
    app, service = served
    save(app, {"ai_settings": AI})
    for body, reply in REPLIES:
        service.answer("/chat", body=body)
        assert app.ok("chat", {"message": "x", "key": "ai_settings"}) == reply, f"answered {body}"


# (status, body, start of the error the page gets)
CHAT_FAILURES = [
    (500, "model exploded", "Server returned error: 500 Internal Server Error - model exploded"),
    (404, "", "Server returned error: 404 Not Found - "),
    (555, "odd", "Server returned error: 555 - odd"),
    (502, "\xff\xfe bytes", "Server returned error: 502 Bad Gateway - \ufffd\ufffd bytes"),
    (200, '["a", "b"]', "Failed to parse response: invalid type: an array, expected a ChatResponse object"),
    (200, "plain text", "Failed to parse response: [json.exception.parse_error.101]"),
    (200, '{"reply": 5}', "Failed to parse response: field `reply`"),
    (201, '{"reply": "a", "reply": "b"}', "Failed to parse response: duplicate field `reply`"),
]


def test_chat_failures_reach_the_page_as_text(served):
    app, service = served
    save(app, {"ai_settings": AI})
    for status, body, error in CHAT_FAILURES:
        service.answer("/chat", status=status, body=body, raw=True)
        answer = app.call("chat", {"message": "x", "key": "ai_settings"})
        assert answer.get("error", "").startswith(error), f"{status} {body!r}: answered {answer}"
    app.wait_for_line("Error response body: model exploded")
    assert_no_secret_logged(app)


def test_chat_with_the_service_stopped_is_not_sent(served):
    app, _ = served
    save(app, {"ai_settings": AI})
    app.ok("stop_python_backend")
    answer = app.call("chat", {"message": "x", "key": "ai_settings"})
    assert answer.get("error", "").startswith("Failed to send request: POST http://127.0.0.1:"), answer
    assert answer["error"].endswith("/chat: the companion service is not running"), answer
    app.wait_for_line("Request failed: POST http://127.0.0.1:")


def test_chat_gives_up_after_30_seconds(served):
    app, service = served
    save(app, {"ai_settings": AI})
    service.answer("/chat", body='{"reply": "late"}', delay=40)
    answer = app.call("chat", {"message": "x", "key": "ai_settings"}, timeout=45)
    assert answer.get("error", "").startswith("Failed to send request: "), answer
    assert "timeout" in answer["error"], answer


# --- set_setting -----------------------------------------------------------------------------------

def test_set_setting_forwards_key_and_value_unchanged(served):
    app, service = served
    answer = app.ok("set_setting", {"key": "ai_settings", "value": "not json {"})
    assert answer == {"data": None, "message": "ok", "success": True}
    assert list(answer) == ["data", "message", "success"]
    assert json.loads(service.requests("/set_setting")[-1]["body"]) == {"key": "ai_settings", "value": "not json {"}
    app.wait_for_line("设置配置项: ai_settings")


# (status, body, result or error start)
SET_SETTING_ANSWERS = [
    (200, '{"success": false, "message": "bad", "data": {"z": 1, "a": [2]}, "extra": 1}',
     {"data": {"a": [2], "z": 1}, "message": "bad", "success": False}),
    (200, '{"success": true, "message": "ok"}', "Failed to parse response: missing field `data`"),
    (200, '{"success": "yes", "message": "ok", "data": null}', "Failed to parse response: field `success`"),
    (422, "unknown key", "Server returned error: 422 Unprocessable Entity - unknown key"),
]


def test_set_setting_reads_the_result_response(served):
    app, service = served
    for status, body, expected in SET_SETTING_ANSWERS:
        service.answer("/set_setting", status=status, body=body)
        answer = app.call("set_setting", {"key": "voice_settings", "value": "{}"})
        if isinstance(expected, dict):
            assert answer.get("ok") == expected, f"{status} {body}: answered {answer}"
        else:
            assert answer.get("error", "").startswith(expected), f"{status} {body}: answered {answer}"


def test_set_setting_follows_the_service_to_its_new_port(served):
    app, service = served
    other = free_port()
    assert app.ok("start_python_backend", {"port": other}) == other
    app.ok("set_setting", {"key": "ai_settings", "value": "{}"})
    assert service.requests("/set_setting")[-1]["headers"]["Host"] == f"127.0.0.1:{other}"


# --- the voice panel -------------------------------------------------------------------------------

# (command, method, route, the service's answer)
VOICE_PANEL = [
    ("get_voice_devices", "GET", "/voice/devices", {"devices": ["pulse", "USB 麦克风"], "problem": None}),
    ("get_voice_level", "GET", "/voice/level", {"level": 0.25, "problem": None}),
    ("test_voice_input", "POST", "/voice/test", {"text": "hello", "engine": "pocketsphinx", "seconds": 3.0,
                                                 "problem": None}),
]


def test_voice_panel_commands_forward_to_the_service_and_answer_as_it_does(served):
    app, service = served
    for command, method, route, answer in VOICE_PANEL:
        service.answer(route, body=json.dumps(answer))
        got = app.ok(command, {"ignored": 1})
        assert got == answer and list(got) == list(answer), f"{command} answered {got}"
        assert service.requests(route)[-1]["method"] == method, command
    service.answer("/voice/level", status=500, body="no PortAudio")
    assert app.call("get_voice_level")["error"] == "Server returned error: 500 Internal Server Error - no PortAudio"


def test_voice_level_and_test_carry_the_settings_the_panel_shows(served):
    app, service = served
    shown = {"input_device": "USB 麦克风", "stt_engine": "endpoint", "stt_base_url": "http://127.0.0.1:9/v1"}
    for command, route in (("get_voice_level", "/voice/level"), ("test_voice_input", "/voice/test")):
        service.answer(route, body=json.dumps({"problem": None}))
        app.ok(command, {"settings": shown})
        asked = service.requests(route)[-1]
        assert (asked["method"], json.loads(asked["body"])) == ("POST", shown), command


# --- the settings sync ---------------------------------------------------------------------------------

def test_sync_pushes_the_four_records_in_order_with_secrets_masked_in_the_log(served):
    app, service = served
    save(app, ALL_SETTINGS)
    # The sync at start-up logged a completion line of its own; this one's may follow the reply.
    first_line = len(app.lines)
    assert app.ok("sync_all_settings") is None
    pushed = [json.loads(r["body"]) for r in service.requests("/set_setting")]
    assert [p["key"] for p in pushed] == ["ai_settings", "account_settings", "live2d_settings", "voice_settings"]
    assert pushed[0]["value"] == json.dumps(AI, sort_keys=True, separators=(",", ":")), "compact, keys in order"
    assert json.loads(pushed[1]["value"]) == ACCOUNT, "secrets go to the service in the clear"
    assert json.loads(pushed[3]["value"]) == VOICE, "voice input's members, its key in the clear"
    app.wait_for_line("所有配置同步完成", after=first_line)
    sync_lines = [line for line in app.lines if line.startswith("同步配置: ")][-4:]
    assert len(sync_lines) == 4 and '"api_key":"******"' in sync_lines[0] and '"password":"******"' in sync_lines[1]
    assert '"stt_api_key":"******"' in sync_lines[3]
    for key in ALL_SETTINGS:
        assert f"配置 {key} 同步成功" in app.lines
    assert_no_secret_logged(app)


def test_sync_skips_what_is_not_stored(served):
    app, service = served
    save(app, {"voice_settings": VOICE})
    before = len(service.requests("/set_setting"))
    assert app.ok("sync_all_settings") is None
    assert [json.loads(r["body"])["key"] for r in service.requests("/set_setting")[before:]] == ["voice_settings"]
    app.wait_for_line("配置 voice_settings 同步成功")
    skipped = [line for line in app.lines if line.endswith("不存在，跳过")]
    assert skipped[-3:] == ["配置 ai_settings 不存在，跳过", "配置 account_settings 不存在，跳过",
                            "配置 live2d_settings 不存在，跳过"], skipped


def test_a_failing_record_stops_the_sync_after_the_earlier_ones(served):
    app, service = served
    save(app, ALL_SETTINGS)
    service.answer("/set_setting", status=500, body="cannot take it")
    before = len(service.requests("/set_setting"))
    answer = app.call("sync_all_settings")
    assert answer.get("error") == "同步配置 ai_settings 失败: 500 Internal Server Error - cannot take it", answer
    assert len(service.requests("/set_setting")) == before + 1, "later records are not pushed"


def test_sync_with_the_service_stopped(served):
    app, service = served
    app.ok("stop_python_backend")
    assert app.ok("sync_all_settings") is None, "nothing stored: nothing to send, so no failure"
    save(app, {"account_settings": ACCOUNT, "voice_settings": VOICE})
    answer = app.call("sync_all_settings")
    assert answer.get("error", "").startswith("同步配置 account_settings 请求失败: "), answer


def test_the_sync_after_a_start_pushes_what_is_stored(launcher, fake_service):
    first = launcher.start(fake_service.install)
    first.wait_for_line("[Python Server] 配置同步成功", READY_TIMEOUT)
    save(first, ALL_SETTINGS)
    assert first.quit() == 0
    fake_service.answer("/set_setting", status=200, body="{not even json")  # a 2xx body is not read
    app = launcher.start(fake_service.install)
    app.wait_for_line("[Python Server] 配置同步成功", READY_TIMEOUT)
    keys = [json.loads(r["body"])["key"] for r in fake_service.requests("/set_setting")]
    assert keys[-4:] == ["ai_settings", "account_settings", "live2d_settings", "voice_settings"]
    assert_no_secret_logged(app)


def test_a_failed_sync_after_the_start_is_logged(launcher, fake_service):
    first = launcher.start(fake_service.install)
    first.wait_for_line("[Python Server] 配置同步成功", READY_TIMEOUT)
    save(first, {"live2d_settings": LIVE2D})
    assert first.quit() == 0
    fake_service.answer("/set_setting", status=503, body="busy")
    app = launcher.start(fake_service.install)
    line = app.wait_for_line("[Python Server] 配置同步失败: ", READY_TIMEOUT)
    assert line == "[Python Server] 配置同步失败: 同步配置 live2d_settings 失败: 503 Service Unavailable - busy"


def test_at_most_four_requests_run_at_once_and_the_rest_wait_their_turn(served):
    app, service = served
    save(app, {"ai_settings": AI})
    service.answer("/chat", body='{"reply": "slow"}', delay=1.0)
    started = time.monotonic()
    answers = app.bridge().call_many([("chat", {"message": str(n), "key": "ai_settings"}) for n in range(8)])
    assert [a.get("ok") for a in answers] == ["slow"] * 8, answers
    assert time.monotonic() - started >= 2.0, "eight requests of 1 s, four at a time"

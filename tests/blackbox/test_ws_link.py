"""The event link to a stand-in service, kept by the core: opened when the service is ready,
reopened after every drop, its events to the character window (and pages that ask) as "ws-event",
its state to every page as "ws-link", sends back, and the private token on every request."""

import json
import os
import re
import signal
import time
from pathlib import Path

from conftest import LINK_ENDED, READY_TIMEOUT, next_event, wait_until_linked

KEYS = ["type", "text", "audio", "data", "name"]
END = {"text": json.dumps({"type": "end"})}


def events_until_end(page):
    """The ws-event payloads a page gets up to (not including) the event of type "end"."""
    payloads = []
    while (payload := next_event(page))["type"] != "end":
        payloads.append(payload)
    return payloads


def link_state_told(page, connected):
    """Waits until `page` is told the link is up (or down); earlier announcements are passed over,
    since the page may have opened before or after the link first came up."""
    while next_event(page, "ws-link") != {"connected": connected}:
        pass


def linked(app, service, sockets=1):
    """Waits until the core's link is up and the service sees `sockets` open WebSockets."""
    wait_until_linked(app)
    service.wait_for_sockets(sockets)


def test_the_core_opens_the_link_itself_with_its_token(served):
    app, service = served
    page = app.bridge()  # never calls ws_connect
    linked(app, service)
    service.push({"text": '{"type":"assistant_text","text":"hello"}'}, END)
    assert [p["text"] for p in events_until_end(page)] == ["hello"]

    token = service.records("start")[0]["token"]
    assert token and re.fullmatch(r"[0-9a-f]{64}", token), token
    upgrades = service.records("ws_open")
    assert [u["headers"].get("Authorization") for u in upgrades] == [f"Bearer {token}"]
    app.ok("set_setting", {"key": "ai_settings", "value": "{}"})
    assert {r["headers"].get("Authorization") for r in service.requests()} == {f"Bearer {token}"}
    assert service.records("refused") == []
    assert app.ok("ws_connect") is True, "succeeds at once when connected"
    assert service.test_call("/test/sockets") == 1, "and opens nothing new"


def test_the_token_is_fresh_per_start_and_in_no_log_or_command_line(served):
    app, service = served
    linked(app, service)
    pid = service.records("start")[0]["pid"]
    first = service.records("start")[0]["token"]
    assert first.encode() not in Path(f"/proc/{pid}/cmdline").read_bytes()
    assert app.ok("start_python_backend", {"port": service.port}) == service.port
    second = service.records("start")[1]["token"]
    assert second and second != first
    linked(app, service)
    logs = app.lines + app.errors + (service.bin / "python.log").read_text().splitlines()
    assert not [line for line in logs if first in line or second in line]


# (frame the service sends, payload the page gets; None: no event)
FRAMES = [
    ({"text": '{"type":"tts_audio","audio":"QUJD"}'},
     {"type": "tts_audio", "text": None, "audio": "QUJD", "data": None, "name": None}),
    ({"text": '{"name":"wave","type":"command","extra":1}'},
     {"type": "command", "text": None, "audio": None, "data": None, "name": "wave"}),
    ({"text": '{"type":"intent","data":{"z":1,"a":{"y":2,"b":3}}}'},
     {"type": "intent", "text": None, "audio": None, "data": {"a": {"b": 3, "y": 2}, "z": 1}, "name": None}),
    ({"text": "not json"}, None),
    ({"text": '{"text":"no type"}'}, None),
    ({"text": '{"type":5}'}, None),
    ({"text": '{"type":"x","text":5}'}, None),
    ({"text": '{"type":"a","type":"b"}'}, None),
    ({"text": "[]"}, None),
    ({"binary": '{"type":"assistant_text","text":"binary"}'}, None),
    ({"ping": True}, None),
    ({"text": '{"type":"assistant_text","text":"你好"}'},
     {"type": "assistant_text", "text": "你好", "audio": None, "data": None, "name": None}),
]


def test_each_valid_frame_reaches_the_character_window_and_subscribers_once_in_order(served):
    app, service = served
    app.ok("open_note_window", {"id": 1})
    app.ok("open_window", {"label": "setting"})
    pages = [app.bridge("main"), app.bridge("main")]
    note = app.bridge("note-1")
    subscriber = app.bridge("setting")
    assert subscriber.call("ws_subscribe")["ok"] is None
    assert subscriber.call("ws_subscribe")["ok"] is None, "asking twice changes nothing"
    linked(app, service)
    service.push(*[frame for frame, _ in FRAMES], END)
    expected = [payload for _, payload in FRAMES if payload is not None]
    for page in pages + [subscriber]:
        got = events_until_end(page)
        assert got == expected
        assert all(list(payload) == KEYS for payload in got), [list(p) for p in got]
    assert not any("WebSocket 错误" in line for line in app.lines), "invalid frames are dropped silently"
    assert app.ok("ws_is_connected") is True

    time.sleep(0.3)  # anything wrongly sent to the note would have arrived with the rest
    assert not [m for m in note.stray if m.get("event") == "ws-event"], "a note window gets no tts_audio"


def test_sends_arrive_as_whole_frames_of_compact_json(served):
    app, service = served
    linked(app, service)
    assert app.ok("ws_send", {"data": {"z": [1, {"b": 2, "a": 1}], "a": "é"}}) is None
    assert app.ok("ws_send_tts_done") is None
    service.wait_for_records("ws_text", 2)
    assert [r["data"] for r in service.records("ws_text")] == [
        '{"a":"é","z":[1,{"a":1,"b":2}]}',
        '{"type":"tts_done"}',
    ]

    sends = [("ws_send", {"data": {"n": n, "pad": "x" * 70000}}) for n in range(10)]
    answers = app.bridge().call_many(sends)
    assert all(answer.get("ok", "error") is None for answer in answers), answers
    frames = [json.loads(r["data"]) for r in service.wait_for_records("ws_text", 12)[2:]]
    assert sorted(frame["n"] for frame in frames) == list(range(10))
    assert all(frame["pad"] == "x" * 70000 for frame in frames)


# (how the service ends the link, the core's log line for it)
DROPS = [({"close": 1000}, "WebSocket 连接关闭"), ({"abort": True}, "WebSocket 连接结束"),
         ({"big": 17 * 1024 * 1024}, "WebSocket 错误: ")]


def test_after_any_drop_the_core_reconnects_and_tells_the_pages(served):
    app, service = served
    page = app.bridge()
    linked(app, service)
    for step, line in DROPS:
        opened = len(service.records("ws_open"))
        service.push(step)
        link_state_told(page, False)
        link_state_told(page, True)
        assert len(service.wait_for_records("ws_open", opened + 1)) == opened + 1
        assert sum(line in seen for seen in app.lines) == 1, (step, app.lines)
        service.push({"text": '{"type":"user_text","text":"still here"}'}, END)
        assert [p["text"] for p in events_until_end(page)] == ["still here"], step
    assert sum("WebSocket 连接成功" == seen for seen in app.lines) == len(DROPS) + 1


def test_stop_ends_the_link_and_start_brings_it_back_without_the_page(served):
    app, service = served
    page = app.bridge()
    linked(app, service)
    app.ok("stop_python_backend")
    app.wait_for_line(LINK_ENDED)
    link_state_told(page, False)
    assert app.ok("ws_is_connected") is False
    assert app.call("ws_send", {"data": 1}).get("error") == "WebSocket 未连接"
    assert re.fullmatch(r"\[\d+\] WebSocket 未连接，总耗时: \d+ms", app.wait_for_line("WebSocket 未连接，总耗时"))
    assert app.call("ws_send_tts_done").get("error") == "WebSocket 未连接"
    assert re.fullmatch(r"\[\d+\] tts_done 消息发送失败: WebSocket 未连接", app.wait_for_line("tts_done 消息发送失败"))
    time.sleep(1.2)
    assert not any("WebSocket 连接失败" in line for line in app.lines), "a stopped service is not called"

    answer = app.call("ws_connect")
    assert answer.get("error") == "连接失败: the companion service is not running", answer
    assert not any("开始连接 WebSocket" in line for line in app.lines), "nothing is sent to a stopped service's port"

    assert app.ok("start_python_backend", {"port": service.port}) == service.port
    link_state_told(page, True)
    service.wait_for_sockets(1)
    service.push({"text": '{"type":"tts_audio","audio":"QUJD"}'}, END)
    assert [p["audio"] for p in events_until_end(page)] == ["QUJD"]


def test_a_killed_service_is_let_go_and_its_restart_brings_events_back(served):
    app, service = served
    page = app.bridge()
    linked(app, service)
    service_pid = service.records("start")[0]["pid"]
    os.kill(service_pid, signal.SIGKILL)
    link_state_told(page, False)
    app.wait_for_line("Python 服务将在 1 秒后重启", READY_TIMEOUT)
    link_state_told(page, True)
    assert len(service.records("start")) == 2, "restarted by the core, not by the page"
    service.wait_for_sockets(1)
    service.push({"text": '{"type":"assistant_text","text":"back"}'}, END)
    assert [p["text"] for p in events_until_end(page)] == ["back"]

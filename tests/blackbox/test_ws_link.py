"""The WebSocket link to a stand-in service: events to every page as "ws-event", sends back,
and how the link ends."""

import json
import re

from conftest import LINK_ENDED, READY_TIMEOUT

KEYS = ["type", "text", "audio", "data", "name"]
END = {"text": json.dumps({"type": "end"})}


def events_until_end(page):
    """The ws-event payloads a page gets up to (not including) the event of type "end"."""
    payloads = []
    while True:
        message = page.next_stray()
        assert message.get("event") == "ws-event", f"not an event: {message}"
        if message["payload"]["type"] == "end":
            return payloads
        payloads.append(message["payload"])


def connected(app, service, sockets=1):
    assert app.ok("ws_connect") is True
    service.wait_for_sockets(sockets)


def test_before_any_connect_sends_fail_and_nothing_is_connected(served):
    app, _ = served
    assert app.ok("ws_is_connected") is False
    assert app.call("ws_send", {"data": {"a": 1}}).get("error") == "WebSocket 未连接"
    assert app.call("ws_send_tts_done").get("error") == "WebSocket 未连接"
    assert re.fullmatch(r"\[\d+\] WebSocket 未连接，总耗时: \d+ms", app.wait_for_line("WebSocket 未连接，总耗时"))
    assert re.fullmatch(r"\[\d+\] tts_done 消息发送失败: WebSocket 未连接", app.wait_for_line("tts_done 消息发送失败"))


def test_connect_without_a_service_fails(served):
    app, service = served
    app.ok("stop_python_backend")
    answer = app.call("ws_connect")
    assert answer.get("error", "").startswith("连接失败: "), answer
    for line in ["开始连接 WebSocket", f"正在连接 WebSocket: ws://127.0.0.1:{service.port}/ws", "WebSocket 连接失败: "]:
        app.wait_for_line(line)
    assert app.ok("ws_is_connected") is False


# (frame the service sends, payload every page gets; None: no event)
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


def test_every_page_gets_each_valid_frame_once_normalised_in_order(served):
    app, service = served
    pages = [app.bridge("main"), app.bridge("main")]
    connected(app, service)
    service.push(*[frame for frame, _ in FRAMES], END)
    expected = [payload for _, payload in FRAMES if payload is not None]
    for page in pages:
        got = events_until_end(page)
        assert got == expected
        assert all(list(payload) == KEYS for payload in got), [list(p) for p in got]
    assert not any("WebSocket 错误" in line for line in app.lines), "invalid frames are dropped silently"
    assert app.ok("ws_is_connected") is True


def test_sends_arrive_as_whole_frames_of_compact_json(served):
    app, service = served
    connected(app, service)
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


def test_a_close_from_the_service_ends_the_link(served):
    app, service = served
    connected(app, service)
    service.push({"close": 1000})
    app.wait_for_line("WebSocket 连接关闭")
    assert app.ok("ws_is_connected") is False
    assert app.call("ws_send", {"data": 1}).get("error") == "WebSocket 未连接"


def test_a_connection_that_breaks_off_ends_the_link(served):
    app, service = served
    connected(app, service)
    service.push({"abort": True})
    line = app.wait_for_line("WebSocket 连接结束")
    assert app.ok("ws_is_connected") is False, line


def test_stopping_the_service_ends_the_link_until_the_next_connect(served):
    app, service = served
    connected(app, service)
    app.ok("stop_python_backend")
    app.wait_for_line(LINK_ENDED)
    assert app.ok("ws_is_connected") is False
    assert app.call("ws_send", {"data": 1}).get("error") == "WebSocket 未连接"
    assert app.ok("start_python_backend", {"port": service.port}) == service.port
    assert app.ok("ws_is_connected") is False, "the core does not reconnect on its own"
    connected(app, service)
    assert app.ok("ws_is_connected") is True


def test_an_oversized_frame_closes_the_link_and_the_next_connect_works(served):
    app, service = served
    page = app.bridge()
    connected(app, service)
    service.push({"big": 17 * 1024 * 1024})
    line = app.wait_for_line("WebSocket 错误: ", READY_TIMEOUT)
    assert "exceeded" in line or "too big" in line, line
    assert app.ok("ws_is_connected") is False
    connected(app, service)
    service.push({"text": '{"type":"user_text","text":"still here"}'}, END)
    assert [p["text"] for p in events_until_end(page)] == ["still here"]


def test_two_connects_make_two_links_whose_events_each_arrive_once(served):
    app, service = served
    page = app.bridge()
    connected(app, service)
    connected(app, service, sockets=2)
    service.push({"text": '{"type":"assistant_chunk","text":"both"}'}, END)  # sent on each connection
    texts = events_until_end(page) + events_until_end(page)
    assert texts and [p["text"] for p in texts] == ["both", "both"], texts
    assert app.ok("ws_is_connected") is True


def test_an_older_link_ending_leaves_the_newer_one_connected(served):
    app, service = served
    connected(app, service)
    connected(app, service, sockets=2)
    service.push({"close": 1000, "socket": 0})
    app.wait_for_line("WebSocket 连接关闭")
    assert app.ok("ws_is_connected") is True
    assert app.ok("ws_send", {"data": "via the newer link"}) is None
    assert service.wait_for_records("ws_text")[0]["data"] == '"via the newer link"'

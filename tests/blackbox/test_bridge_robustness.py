"""Whatever a page sends over the bridge, the shell answers or closes that one connection, and
keeps serving."""

import pytest

MIB = 1024 * 1024
MESSAGE_TOO_BIG = 1009
ABNORMAL_CLOSURE = 1006  # the close frame can be lost when the shell hangs up mid-frame

# (what it is, frame text, id the error answer must carry)
MALFORMED = [
    ("not JSON", "get_notes please", None),
    ("truncated JSON", '{"id": 1, "cmd": "get_no', None),
    ("empty frame", "", None),
    ("array", '[{"id": 1, "cmd": "get_note"}]', None),
    ("string", '"get_notes"', None),
    ("number", "42", None),
    ("null", "null", None),
    ("deeply nested array", "[" * 100_000 + "]" * 100_000, None),
    ("lone surrogate escape", '{"id": 1, "cmd": "get_note", "args": {"id": "\\ud800"}}', None),
    ("missing id", '{"cmd": "get_note", "args": {"id": 1}}', None),
    ("string id", '{"id": "7", "cmd": "get_note", "args": {"id": 1}}', None),
    ("fractional id", '{"id": 1.5, "cmd": "get_note", "args": {"id": 1}}', None),
    ("null id", '{"id": null, "cmd": "get_note", "args": {"id": 1}}', None),
    ("boolean id", '{"id": true, "cmd": "get_note", "args": {"id": 1}}', None),
    ("id too large for 64 bits", '{"id": 1e30, "cmd": "get_note", "args": {"id": 1}}', None),
    ("numeric cmd", '{"id": 7001, "cmd": 5, "args": {}}', 7001),
    ("missing cmd", '{"id": 7002, "args": {}}', 7002),
    ("array args", '{"id": 7003, "cmd": "get_note", "args": [1]}', 7003),
    ("string args", '{"id": 7004, "cmd": "get_note", "args": "id=1"}', 7004),
    ("null args", '{"id": 7005, "cmd": "get_note", "args": null}', 7005),
    ("negative id, unknown window operation", '{"id": -7006, "cmd": "window:explode"}', -7006),
]


@pytest.mark.parametrize("case, frame, answer_id", MALFORMED, ids=[case for case, _, _ in MALFORMED])
def test_malformed_messages_get_one_error_and_the_bridge_stays_open(shared_app, case, frame, answer_id):
    bridge = shared_app.bridge()
    bridge.send_raw(frame)
    answer = bridge.next_stray()
    assert answer.get("id", "absent") == answer_id, f"{case}: answered {answer}"
    assert isinstance(answer.get("error"), str) and answer["error"], f"{case}: answered {answer}"
    assert "ok" not in answer, f"{case}: answered {answer}"

    follow_up = bridge.call("get_note", {"id": 1})
    assert "ok" in follow_up, f"{case}: the same bridge then failed a good call: {follow_up}"
    assert bridge.stray == [answer], f"{case}: extra messages {bridge.stray}"


def test_binary_frames_are_ignored_without_closing_the_bridge(shared_app):
    bridge = shared_app.bridge()
    bridge.send_raw(b'{"id": 1, "cmd": "get_note", "args": {"id": 1}}')
    bridge.send_raw(bytes(range(256)) * 64)
    assert "ok" in bridge.call("get_note", {"id": 1}), "bridge unusable after binary frames"


def test_a_message_of_exactly_16_mib_is_read(shared_app):
    bridge = shared_app.bridge()
    head = '{"id": 424242, "cmd": "get_note", "args": {"id": 1}, "padding": "'
    tail = '"}'
    bridge.send_raw(head + "x" * (16 * MIB - len(head) - len(tail)) + tail)
    answer = bridge.next_stray()
    assert answer == {"id": 424242, "ok": None}, f"16 MiB message answered {answer}"


def test_a_message_over_16_mib_closes_only_its_own_connection(shared_app):
    bystander = shared_app.bridge()
    offender = shared_app.bridge()
    try:
        offender.send_raw("x" * (16 * MIB + 1))
    except OSError:
        pass  # the shell may close before the whole frame is written
    assert offender.wait_closed() in (MESSAGE_TOO_BIG, ABNORMAL_CLOSURE), "oversized message did not close"

    assert "ok" in bystander.call("get_note", {"id": 1}), "other bridge stopped answering"
    assert "ok" in shared_app.bridge().call("get_note", {"id": 1}), "new bridge not served"
    assert shared_app.get("/windows").status == 200
    assert shared_app.process.poll() is None

"""Nesting deep enough to exhaust a stack is refused with an answer, and a huge message does not
hold up other pages."""

import threading

import pytest

DEPTH = 100_000
DEEP = "[" * DEPTH + "]" * DEPTH

# (command, its arguments with DEEP where the nested value goes)
CASES = [
    ("save_settings", '{"key": "ai_settings", "settings": %s}'),
    ("update_settings", '{"key": "voice_settings", "settings": %s}'),
    ("ws_send", '{"data": %s}'),
    ("add_note", '{"note": {"title": %s, "content": "", "bg_color": ""}}'),
]


@pytest.mark.parametrize("cmd, args", CASES, ids=[cmd for cmd, _ in CASES])
def test_arguments_nested_100000_deep_get_an_error_and_the_app_lives(shared_app, cmd, args):
    bridge = shared_app.bridge()
    bridge.send_raw('{"id": 9001, "cmd": "%s", "args": %s}' % (cmd, args % DEEP))
    answer = bridge.next_stray()
    assert answer["id"] == 9001, answer
    assert "nested deeper than 256 levels" in answer["error"], answer
    assert "ok" in bridge.call("get_note", {"id": 1}), "the bridge stopped answering"
    assert shared_app.process.poll() is None


def test_16_mib_of_unclosed_brackets_is_refused_while_other_pages_are_served(shared_app):
    offender = shared_app.bridge()
    bystander = shared_app.bridge()
    sender = threading.Thread(target=offender.send_raw, args=("[" * (16 * 1024 * 1024 - 1),))
    sender.start()
    for _ in range(20):
        assert "ok" in bystander.call("get_note", {"id": 1})
    sender.join()
    answer = offender.next_stray()
    assert answer["id"] is None and "nested deeper" in answer["error"], answer
    assert "ok" in offender.call("get_note", {"id": 1})

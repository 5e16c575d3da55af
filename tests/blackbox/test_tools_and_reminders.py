"""The companion acting through tool calls: a stand-in service sends the core "tool_call" messages
on the event link and reads the "tool_result" answers; notes so made reach the note pages, and
reminders fire at their time (an event to the character window, speech asked of the service,
marked done), also after a restart, then marked late."""

import json
import time
from datetime import datetime, timedelta

import pytest

from conftest import READY_TIMEOUT, next_event, wait_until_linked

FIRE_TIMEOUT = 20.0  # the clock's first look waits 5 s after start; a busy machine adds to that


def tool_call(service, call_id, name, args):
    """Sends one tool_call as the service would; the core's tool_result for it."""
    service.push({"text": json.dumps({"type": "tool_call", "id": call_id, "name": name, "args": args})})
    deadline = time.monotonic() + READY_TIMEOUT
    while True:
        for record in service.records("ws_text"):
            message = json.loads(record["data"])
            if message.get("type") == "tool_result" and message.get("id") == call_id:
                return message
        assert time.monotonic() < deadline, f"no tool_result for {call_id}; have {service.records('ws_text')}"
        time.sleep(0.02)


def local_iso(seconds_from_now):
    return (datetime.now() + timedelta(seconds=seconds_from_now)).strftime("%Y-%m-%dT%H:%M:%S")


def linked(app, service):
    wait_until_linked(app)
    service.wait_for_sockets(1)


def test_a_note_the_model_creates_is_stored_exactly_and_the_note_manager_is_told(served):
    app, service = served
    app.ok("open_window", {"label": "note-management"})
    manager = app.bridge("note-management")  # the page is open before the note is made
    linked(app, service)
    result = tool_call(service, "c1", "create_note", {"title": "Lin 推荐的书", "content": "《三体》\n刘慈欣"})
    assert set(result) == {"type", "id", "ok"}, result
    note_id = result["ok"]["note_id"]
    assert next_event(manager, "notes-changed") == {}
    (note,) = app.ok("get_notes", {"page": 1, "limit": 10})["data"]
    assert (note["id"], note["title"], note["content"]) == (note_id, "Lin 推荐的书", "《三体》\n刘慈欣")

    appended = tool_call(service, 7, "append_to_note", {"note_id": note_id, "text": "《球状闪电》"})
    assert appended == {"type": "tool_result", "id": 7, "ok": {"note_id": note_id}}
    assert app.ok("get_note", {"id": note_id})["content"] == "《三体》\n刘慈欣\n《球状闪电》"
    found = tool_call(service, "c3", "search_notes", {"query": "球状"})["ok"]["notes"]
    assert [n["id"] for n in found] == [note_id]


BAD_CALLS = [
    ("create_note", {"content": "no title"}, "`title`"),
    ("create_note", {"title": 5, "content": ""}, "invalid type"),
    ("create_note", {"title": "huge", "content": "x" * 20_001}, "at most 20000"),
    ("append_to_note", {"note_id": 424242, "text": "x"}, "没有 id 为 424242 的便签"),
    ("append_to_note", {"note_id": "1", "text": "x"}, "invalid type"),
    ("set_reminder", {"when": "2001-01-01T09:00:00", "text": "x"}, "提醒时间已经过去"),
    ("set_reminder", {"when": "tomorrow", "text": "x"}, "ISO 8601"),
    ("set_reminder", {"when": local_iso(3600), "text": ""}, "empty text"),
    ("cancel_reminder", {"reminder_id": 99}, "没有 id 为 99 的待提醒事项"),
    ("delete_note", {"note_id": 1}, "unknown tool `delete_note`"),
    ("create_note", [1, 2], "`title`"),
]


def test_bad_tool_calls_get_an_error_result_and_store_nothing(served):
    app, service = served
    linked(app, service)
    assert "ok" in tool_call(service, "seed", "create_note", {"title": "t", "content": "kept"})
    before = (app.ok("get_notes", {"page": 1, "limit": 10}), app.ok("list_reminders"))
    for n, (name, args, error) in enumerate(BAD_CALLS):
        result = tool_call(service, f"bad{n}", name, args)
        assert "ok" not in result and error in result["error"], (name, args, result)
    assert (app.ok("get_notes", {"page": 1, "limit": 10}), app.ok("list_reminders")) == before
    # A call without an id cannot be answered and is dropped; the link goes on.
    service.push({"text": json.dumps({"type": "tool_call", "name": "list_reminders", "args": {}})})
    assert tool_call(service, "after", "list_reminders", {}) == {
        "type": "tool_result", "id": "after", "ok": {"reminders": []}}


def test_a_reminder_fires_on_time_to_the_character_window_and_is_marked_done(served):
    app, service = served
    main = app.bridge("main")
    linked(app, service)
    set_ = tool_call(service, "r1", "set_reminder", {"when": local_iso(3), "text": "给妈妈打电话"})
    reminder_id = set_["ok"]["reminder_id"]
    event = next_reminder(main)
    assert event["data"] == {"id": reminder_id, "late": False, "due_at": event["data"]["due_at"]}
    assert "给妈妈打电话" in event["text"]
    (stored,) = app.ok("list_reminders")
    assert (stored["id"], stored["status"], stored["late"]) == (reminder_id, "done", False)
    assert stored["fired_at"] is not None
    spoken = wait_for_speak(service)
    assert "给妈妈打电话" in spoken["text"]


def test_a_reminder_due_while_the_app_was_closed_fires_late_once_at_the_next_start(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line("[Python Server] 配置同步成功", READY_TIMEOUT)
    reminder_id = app.ok("add_reminder", {"reminder": {"text": "喝水", "when": local_iso(2)}})
    assert app.quit() == 0
    time.sleep(3)

    again = launcher.start(fake_service.install)
    main = again.bridge("main")
    event = next_reminder(main)
    assert (event["data"]["id"], event["data"]["late"]) == (reminder_id, True)
    (stored,) = again.ok("list_reminders")
    assert (stored["status"], stored["late"]) == ("done", True)
    assert again.quit() == 0

    third = launcher.start(fake_service.install)
    main = third.bridge("main")
    time.sleep(6)  # past the clock's first look
    assert [m for m in main.stray if m.get("payload", {}).get("type") == "reminder"] == []


def test_page_commands_add_change_and_cancel_only_pending_reminders(app):
    in_an_hour = local_iso(3600)
    meeting = {"text": "开会", "when": in_an_hour, "time_zone": "Asia/Shanghai"}
    reminder_id = app.ok("add_reminder", {"reminder": meeting})
    assert app.ok("update_reminder", {"id": reminder_id, "reminder": {"text": "开周会"}}) is None
    (stored,) = app.ok("list_reminders")
    assert (stored["text"], stored["time_zone"], stored["status"]) == ("开周会", "Asia/Shanghai", "pending")
    assert stored["due_local"].startswith(in_an_hour)
    for args, error in [
        ({"reminder": {"text": "x", "when": "2001-01-01T00:00"}}, "提醒时间已经过去"),
        ({"reminder": {"text": "x"}}, "missing field `when`"),
        ({"reminder": {"text": "x" * 1001, "when": in_an_hour}}, "at most 1000"),
    ]:
        answer = app.call("add_reminder", args)
        assert error in answer.get("error", ""), (args, answer)
    assert app.ok("cancel_reminder", {"id": reminder_id}) is None
    assert "待提醒事项" in app.call("cancel_reminder", {"id": reminder_id})["error"]
    assert "待提醒事项" in app.call("update_reminder", {"id": reminder_id, "reminder": {"text": "y"}})["error"]
    assert [r["status"] for r in app.ok("list_reminders")] == ["cancelled"]


def next_reminder(page):
    deadline = time.monotonic() + FIRE_TIMEOUT
    while time.monotonic() < deadline:
        event = next_event(page)
        if event["type"] == "reminder":
            return event
    pytest.fail("no reminder event")


def wait_for_speak(service):
    deadline = time.monotonic() + READY_TIMEOUT
    while time.monotonic() < deadline:
        for record in service.records("ws_text"):
            message = json.loads(record["data"])
            if message.get("type") == "speak":
                return message
        time.sleep(0.02)
    pytest.fail("the service was never asked to speak")

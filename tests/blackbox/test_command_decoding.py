"""How calls are decoded and answered: argument errors name the key and the command, names are
exact, and every call gets exactly one answer carrying its own id."""

import asyncio

import pytest

# (command, args, text the error must contain)
REFUSED_CALLS = [
    ("get_note", {"id": "5"}, "invalid args `id` for command `get_note`"),
    ("get_note", {"id": 5.0}, "invalid args `id` for command `get_note`"),
    ("get_note", {"id": 2**63}, "invalid args `id` for command `get_note`"),
    ("get_note", {"id": None}, "invalid args `id` for command `get_note`"),
    ("get_note", {}, "invalid args `id` for command `get_note`"),
    ("get_note", None, "invalid args `id` for command `get_note`"),
    ("get_notes", {"page": 1}, "invalid args `limit` for command `get_notes`"),
    ("get_notes", {"page": 2**31, "limit": 10}, "invalid args `page` for command `get_notes`"),
    ("add_note", {"note": {"title": "t", "content": "c"}}, "invalid args `note` for command `add_note`"),
    ("add_note", {"note": "t"}, "invalid args `note` for command `add_note`"),
    ("update_note", {"id": 1, "note": {"is_pinned": True}}, "invalid args `note` for command `update_note`"),
    ("batch_delete_notes", {"ids": [1, "2"]}, "invalid args `ids` for command `batch_delete_notes`"),
    ("batch_delete_notes", {"ids": 1}, "invalid args `ids` for command `batch_delete_notes`"),
    ("get_settings", {"key": 5}, "invalid args `key` for command `get_settings`"),
    ("update_settings", {"key": "voice_settings", "settings": {}}, "invalid args `id` for command `update_settings`"),
    ("delete_settings", {"key": "ai_settings"}, "invalid args `id` for command `delete_settings`"),
    ("open_window", {"label": None}, "invalid args `label` for command `open_window`"),
    ("open_note_window", {"id": "3"}, "invalid args `id` for command `open_note_window`"),
    ("start_python_backend", {"port": 70000}, "invalid args `port` for command `start_python_backend`"),
    ("start_python_backend", {"port": "8888"}, "invalid args `port` for command `start_python_backend`"),
    ("set_setting", {"key": "ai_settings"}, "invalid args `value` for command `set_setting`"),
    ("set_setting", {"key": "ai_settings", "value": {"model": "m"}}, "invalid args `value` for command `set_setting`"),
    ("chat", {"message": "hi"}, "invalid args `key` for command `chat`"),
    ("chat", {"key": "ai_settings", "message": 5}, "invalid args `message` for command `chat`"),
    ("ws_send", {}, "invalid args `data` for command `ws_send`"),
    ("get_voice_level", {"settings": "USB"}, "invalid args `settings` for command `get_voice_level`"),
    ("check_voice", {"settings": None}, "invalid args `settings` for command `check_voice`"),
    ("get_settings", {"key": "nope"}, "Unknown settings type"),
    ("open_window", {"label": "settings"}, "Invalid window label: settings"),
]

UNKNOWN_NAMES = ["no_such_command", "Get_Notes", "GET_NOTE", "get_note ", "", "window:Close"]


@pytest.mark.parametrize("cmd, args, message", REFUSED_CALLS,
                         ids=[f"{cmd}-{args}" for cmd, args, _ in REFUSED_CALLS])
def test_bad_arguments_are_refused_naming_key_and_command(shared_app, cmd, args, message):
    answer = shared_app.call(cmd, args)
    assert message in answer.get("error", ""), f"{cmd} {args}: answered {answer}"


def test_unknown_and_miscased_command_names_fail(shared_app):
    answers = shared_app.bridge().call_many([(name, {"page": 1, "limit": 10}) for name in UNKNOWN_NAMES])
    for name, answer in zip(UNKNOWN_NAMES, answers):
        assert "error" in answer, f"{name!r}: answered {answer}"


def test_extra_arguments_are_ignored(shared_app):
    note_id = shared_app.ok("add_note", {"note": {"title": "x", "content": "y", "bg_color": "#fff", "pin": 1},
                                         "window": "main"})
    note = shared_app.ok("get_note", {"id": note_id, "verbose": True})
    assert (note["title"], note["content"]) == ("x", "y"), f"stored {note}"
    page = shared_app.ok("get_notes", {"page": 1, "limit": 5, "sort": "title"})
    assert note_id in [n["id"] for n in page["data"]], f"listed {page}"


def test_every_concurrent_call_is_answered_once_with_its_own_id(shared_app):
    bridge = shared_app.bridge()
    calls = []
    for n in range(200):
        calls.append(("get_note", {"id": n}) if n % 3 else ("get_note", {"id": str(n)}))
    calls += [("window:is_maximized", None), ("no_such_command", {}), ("chat", {})] * 10
    answers = bridge.call_many(calls)  # each answer's id is checked against its call
    for (cmd, args), answer in zip(calls, answers):
        refused = cmd != "window:is_maximized" and (cmd != "get_note" or isinstance(args["id"], str))
        assert ("error" in answer) == refused, f"{cmd} {args}: answered {answer}"
    bridge.call("get_note", {"id": 0})
    assert bridge.stray == [], f"answers to nothing pending (duplicates?): {bridge.stray[:5]}"


def test_concurrent_calls_on_separate_bridges_reach_their_own_callers(shared_app, event_loop_thread):
    bridges = [shared_app.bridge() for _ in range(4)]

    async def all_at_once():
        return await asyncio.gather(*(
            bridge.calls([("add_note", {"note": {"title": f"bridge {index}", "content": str(n), "bg_color": ""}})
                          for n in range(10)])
            for index, bridge in enumerate(bridges)))

    answered = event_loop_thread.run(all_at_once())
    for index, (bridge, answers) in enumerate(zip(bridges, answered)):
        assert bridge.stray == [], f"bridge {index} got answers it did not ask for: {bridge.stray[:5]}"
        for n, answer in enumerate(answers):
            note = shared_app.ok("get_note", {"id": answer.get("ok")})
            assert note and (note["title"], note["content"]) == (f"bridge {index}", str(n)), \
                f"bridge {index} call {n}: answered {answer}, which holds {note}"


def test_concurrent_adds_get_distinct_ids(shared_app):
    note = {"title": "same", "content": "same", "bg_color": "#fff9e6"}
    answers = shared_app.bridge().call_many([("add_note", {"note": note})] * 32)
    ids = [answer.get("ok") for answer in answers]
    assert all(isinstance(i, int) for i in ids), f"answers {answers}"
    assert len(set(ids)) == len(ids), f"repeated ids {sorted(ids)}"
    for note_id in ids:
        assert shared_app.ok("get_note", {"id": note_id})["id"] == note_id, f"note {note_id} not stored"

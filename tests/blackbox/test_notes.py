"""Notes from a page's point of view: stored, changed, listed, deleted, and kept across runs."""

import sqlite3

NOTE = {"title": "便签 ✓ Shopping", "content": "milk\neggs 🥚 \"fresh\"\u0000end", "bg_color": "#fff9e6"}


def note(title, content="", bg_color="#fff9e6"):
    return {"note": {"title": title, "content": content, "bg_color": bg_color}}


def listed(app, page=1, limit=100):
    return app.ok("get_notes", {"page": page, "limit": limit})


def test_a_note_is_added_read_changed_and_deleted(app):
    note_id = app.ok("add_note", {"note": NOTE})
    assert isinstance(note_id, int) and note_id > 0, f"add_note gave {note_id!r}"

    stored = app.ok("get_note", {"id": note_id})
    assert {key: stored[key] for key in NOTE} == NOTE, f"stored {stored}"
    assert (stored["id"], stored["is_pinned"]) == (note_id, 0), f"stored {stored}"
    assert stored["created_at"] and stored["updated_at"], f"no timestamps in {stored}"

    app.ok("update_note", {"id": note_id, "note": {"title": "Groceries"}})
    renamed = app.ok("get_note", {"id": note_id})
    assert (renamed["title"], renamed["content"], renamed["bg_color"]) == ("Groceries", NOTE["content"], "#fff9e6"), \
        f"a title-only change gave {renamed}"

    app.ok("update_note", {"id": note_id, "note": {"content": "bread", "bg_color": "#e6f7ff", "is_pinned": 1}})
    changed = app.ok("get_note", {"id": note_id})
    assert (changed["title"], changed["content"], changed["bg_color"], changed["is_pinned"]) == \
        ("Groceries", "bread", "#e6f7ff", 1), f"changes gave {changed}"

    app.ok("delete_note", {"id": note_id})
    assert app.ok("get_note", {"id": note_id}) is None, "deleted note still readable"
    assert app.ok("delete_note", {"id": note_id}) is None, "deleting a missing note failed"
    assert listed(app) == {"data": [], "total": 0}


def test_list_puts_pinned_notes_first_and_pages_through_the_rest(app):
    ids = [app.ok("add_note", note(f"note {n}")) for n in range(5)]
    app.ok("update_note", {"id": ids[3], "note": {"is_pinned": 1}})

    everything = listed(app)
    assert everything["total"] == 5, f"listed {everything}"
    assert everything["data"][0]["id"] == ids[3], f"pinned note not first: {[n['id'] for n in everything['data']]}"
    assert sorted(n["id"] for n in everything["data"]) == sorted(ids)

    pages = [listed(app, page, 2) for page in (1, 2, 3, 4)]
    assert [len(p["data"]) for p in pages] == [2, 2, 1, 0], f"pages of 2: {pages}"
    assert all(p["total"] == 5 for p in pages), f"totals {[p['total'] for p in pages]}"
    paged_ids = [n["id"] for p in pages for n in p["data"]]
    assert paged_ids[0] == ids[3], f"pinned note not first on page 1: {paged_ids}"
    assert sorted(paged_ids) == sorted(ids), f"pages do not hold each note once: {paged_ids}"


def test_batch_delete_removes_every_listed_note_and_ignores_missing_ones(app):
    keep, first, second = (app.ok("add_note", note(title)) for title in ("keep", "first", "second"))
    assert app.ok("batch_delete_notes", {"ids": [first, second, 99999]}) is None
    remaining = listed(app)
    assert [n["id"] for n in remaining["data"]] == [keep] and remaining["total"] == 1, f"left {remaining}"
    assert app.ok("batch_delete_notes", {"ids": []}) is None


def test_notes_survive_a_restart_and_ids_keep_counting(launcher, install):
    first = launcher.start(install)
    ids = [first.ok("add_note", note(f"note {n}", f"body {n}")) for n in range(3)]
    first.ok("update_note", {"id": ids[0], "note": {"is_pinned": 1}})
    first.ok("delete_note", {"id": ids[2]})
    before = listed(first)
    assert first.quit() == 0, f"quit gave an error exit; stderr: {first.errors}"

    second = launcher.start(install)
    assert second.token != first.token, "the token was reused by the next run"
    assert listed(second) == before, "notes differ after a restart"
    new_id = second.ok("add_note", note("after restart"))
    assert new_id > max(ids), f"new id {new_id} reuses one of {ids}"


# Rows another program could leave behind: (what it is, SQL values for title, content, bg_color,
# is_pinned, created_at)
DAMAGED_ROWS = [
    ("title not UTF-8", "CAST(X'C328' AS TEXT)", "'c'", "'#fff'", "0", "CURRENT_TIMESTAMP"),
    ("content a blob", "'t'", "X'00FF'", "'#fff'", "0", "CURRENT_TIMESTAMP"),
    ("is_pinned text", "'t'", "'c'", "'#fff'", "'yes'", "CURRENT_TIMESTAMP"),
    ("is_pinned past 32 bits", "'t'", "'c'", "'#fff'", str(2**40), "CURRENT_TIMESTAMP"),
    ("created_at null", "'t'", "'c'", "'#fff'", "0", "NULL"),
]


def test_unreadable_rows_are_left_out_without_harm(app):
    good = app.ok("add_note", note("good"))
    damaged = {}
    with sqlite3.connect(app.install.database) as connection:
        for case, *values in DAMAGED_ROWS:
            cursor = connection.execute(
                "INSERT INTO notes (title, content, bg_color, is_pinned, created_at) VALUES ("
                + ", ".join(values) + ")")
            damaged[case] = cursor.lastrowid

    page = listed(app)
    assert [n["id"] for n in page["data"]] == [good], f"listed {page['data']}"
    assert page["total"] == 1 + len(DAMAGED_ROWS), f"total {page['total']}"
    for case, note_id in damaged.items():
        assert app.ok("get_note", {"id": note_id}) is None, f"{case}: row {note_id} read as a note"
    assert app.ok("batch_delete_notes", {"ids": list(damaged.values())}) is None
    assert listed(app) == {"data": page["data"], "total": 1}

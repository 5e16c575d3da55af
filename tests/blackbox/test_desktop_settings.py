"""The character's desktop settings through the web shell: click-through follows the stored
record and the page's reported region, the autostart entry follows "start with the desktop", the
character's place belongs to the native side, and notes cascade instead of covering each other."""

import pytest

RECORD = {"live2d_model_label": "Hiyori", "selected_model_option": None}
REGION = [{"x": 120, "y": 210, "width": 160, "height": 380}, {"x": 150, "y": 180, "width": 40, "height": 30}]


def save_character(app, **members):
    app.ok("save_settings", {"key": "live2d_settings", "settings": {**RECORD, **members}})


def test_click_through_applies_the_reported_region_only_while_on(app):
    def region():
        return app.windows()["main"]["input_region"]

    app.ok("set_input_region", {"rects": REGION})
    assert region() is None, "off: the whole window takes the pointer"
    save_character(app, click_through=True)
    assert region() == REGION
    changed = REGION[:1]
    app.ok("set_input_region", {"rects": changed})
    assert region() == changed
    save_character(app, click_through=False)
    assert region() is None
    stored = app.ok("get_settings", {"key": "live2d_settings"})
    assert stored == RECORD, f"defaults are left out of the stored record: {stored}"


def test_click_through_survives_a_restart(launcher, install):
    app = launcher.start(install)
    save_character(app, click_through=True)
    launcher.stop_all()
    again = launcher.start(install)
    again.ok("set_input_region", {"rects": REGION})
    assert again.windows()["main"]["input_region"] == REGION


@pytest.mark.parametrize("rects, complaint", [
    ("all", "expected an array"),
    ([{"x": 1, "y": 2, "width": 3}], "rectangle 0: missing field `height`"),
    ([{"x": 1, "y": 2, "width": -3, "height": 4}], "rectangle 0: a rectangle has a negative size"),
    ([{"x": 1.5, "y": 2, "width": 3, "height": 4}], "rectangle 0: field `x`"),
    ([{"x": 0, "y": 0, "width": 1, "height": 1}] * 4097, "more than 4096 rectangles"),
])
def test_a_malformed_region_is_refused_naming_the_fault(shared_app, rects, complaint):
    answer = shared_app.call("set_input_region", {"rects": rects})
    assert complaint in answer.get("error", ""), f"answered {answer}"
    assert "invalid args `rects` for command `set_input_region`" in answer["error"]


def test_start_with_the_desktop_writes_and_removes_the_autostart_entry(app, install):
    entry = install.root / "config" / "autostart" / "velkora.desktop"
    save_character(app)
    assert not entry.exists()
    save_character(app, start_with_desktop=True)
    text = entry.read_text()
    assert text.startswith("[Desktop Entry]\n") and f'\nExec="{install.exe}"\n' in text, text
    assert app.ok("get_settings", {"key": "live2d_settings"})["start_with_desktop"] is True
    save_character(app, start_with_desktop=False)
    assert not entry.exists()


def test_a_page_cannot_move_the_character(app):
    save_character(app, character_place={"x": 10, "y": 20})
    assert "character_place" not in app.ok("get_settings", {"key": "live2d_settings"})


def test_new_notes_cascade_without_covering_the_manager_or_each_other(app):
    app.wait_for_window("main", "reached its corner", lambda w: (w["x"], w["y"]) == (1480, 440))
    app.ok("open_window", {"label": "note-management"})
    for note in (1, 2, 3):
        app.ok("open_note_window", {"id": note})
    windows = app.windows()
    spots = [(windows[label]["x"], windows[label]["y"]) for label in ("note-management", "note-1", "note-2", "note-3")]
    assert spots == [(1400, 40), (1368, 72), (1336, 104), (1304, 136)], spots
    # A note closed and opened again comes back where it was; a fourth takes the next free spot.
    app.ok("window:close", label="note-2")
    app.ok("open_note_window", {"id": 2})
    app.ok("open_note_window", {"id": 4})
    windows = app.windows()
    assert (windows["note-2"]["x"], windows["note-2"]["y"]) == (1336, 104)
    assert (windows["note-4"]["x"], windows["note-4"]["y"]) == (1272, 168)

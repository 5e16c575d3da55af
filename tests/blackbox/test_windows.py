"""Windows, the tray and the application's lifecycle, as the web shell reports them."""

import os
import subprocess

import pytest

from conftest import START_TIMEOUT

MAIN_FLAGS = {"width": 400, "height": 600, "decorations": False, "transparent": True,
              "always_on_top": True, "resizable": False, "skip_taskbar": True}
CLOSE_LOG = "Window close requested → hide instead"


def locale_language() -> str:
    """The language the app reads from the environment, as it reads it."""
    return next((os.environ[name] for name in ("LC_ALL", "LC_MESSAGES", "LANG") if os.environ.get(name)), "")


def at(x, y):
    return lambda window: (window["x"], window["y"]) == (x, y)


def shown_and_focused(window):
    return window["visible"] and window["focused"]


def test_start_shows_only_the_main_window_in_the_lower_right(app, install):
    main = app.wait_for_window("main", "reached (1480, 440)", at(1480, 440))
    assert {key: main[key] for key in MAIN_FLAGS} == MAIN_FLAGS, f"main is {main}"
    assert shown_and_focused(main), f"main is {main}"
    assert main["url"] == "/main/index.html?view=live2d", f"main is {main}"
    assert list(app.windows()) == ["main"]
    expected = f'Database path: "{os.path.realpath(install.database)}"'
    assert app.wait_for_line("Database path:") == expected


# (monitor option, width, height)
MONITORS = [((), 1920, 1080), (("--web-monitor", "2560x1440"), 2560, 1440)]


@pytest.mark.parametrize("args, width, height", MONITORS, ids=["1920x1080", "2560x1440"])
def test_windows_are_placed_for_the_monitor(launcher, install, args, width, height):
    app = launcher.start(install, *args)
    app.wait_for_window("main", f"reached ({width - 440}, {height - 640})", at(width - 440, height - 640))
    for label in ("home", "about", "setting", "note", "agent", "note-management"):
        assert app.ok("open_window", {"label": label}) is None, label
    app.ok("open_note_window", {"id": 7})

    def centred(w, h):
        return ((width - w) // 2, (height - h) // 2, w, h)

    upper_right = width - 520
    expected = {
        "home": centred(1000, 700), "about": centred(800, 600), "setting": centred(1000, 800),
        "note": centred(1000, 700), "agent": centred(1000, 700),
        # The note steps aside from the note manager instead of covering it.
        "note-management": (upper_right, 40, 480, 400), "note-7": (upper_right - 32, 72, 480, 600),
    }
    windows = app.windows()
    for label, place in expected.items():
        window = windows.get(label)
        assert window is not None, f"no {label} window in {list(windows)}"
        got = (window["x"], window["y"], window["width"], window["height"])
        assert got == place, f"{label} at {got}, expected {place}"
        assert window["visible"], f"{label} not visible"


def test_opening_an_open_window_again_reuses_it(app):
    app.ok("open_window", {"label": "setting"})
    app.ok("window:close", label="setting")
    app.ok("open_window", {"label": "setting"})
    windows = app.windows()
    assert sorted(windows) == ["main", "setting"], f"windows {list(windows)}"
    assert shown_and_focused(windows["setting"]), f"setting is {windows['setting']}"


def test_an_unknown_label_opens_nothing(app):
    answer = app.call("open_window", {"label": "settings"})
    assert answer.get("error") == "Invalid window label: settings", f"answered {answer}"
    assert list(app.windows()) == ["main"]


def test_a_note_window_opens_once_in_the_upper_right(app):
    app.wait_for_window("main", "reached its corner", at(1480, 440))
    assert app.ok("open_note_window", {"id": 42}) is None
    app.ok("hide_window", label="note-42")
    assert app.ok("open_note_window", {"id": 42}) is None

    windows = app.windows()
    notes = [label for label in windows if label.startswith("note")]
    assert notes == ["note-42"], f"note windows {notes}"
    note = windows["note-42"]
    # Window titles follow the system's language.
    title = "便签" if locale_language().startswith("zh") else "Sticky note"
    assert (note["title"], note["url"]) == (title, "/note-42/index.html#/note?id=42"), f"note window {note}"
    assert (note["x"], note["y"]) == (1400, 40), f"note window {note}"
    assert shown_and_focused(note), f"note window {note}"
    page = app.get(note["url"].split("#")[0], {"Accept-Encoding": "identity"})
    assert page.status == 200, f"{note['url']}: {page.status}"
    assert app.call("get_note", {"id": 1}, label="note-42")["ok"] is None, "no bridge for the note window"


@pytest.mark.parametrize("close", ["close_window", "window:close"])
def test_closing_a_window_hides_it(app, close):
    app.ok("open_window", {"label": "setting"})
    assert app.ok(close, label="setting") is None
    windows = app.windows()
    assert not windows["setting"]["visible"], f"{close}: setting is {windows['setting']}"
    assert windows["main"]["visible"], f"{close}: closing setting hid main"
    app.wait_for_line(CLOSE_LOG)

    assert app.ok(close, label="main") is None
    assert not app.windows()["main"]["visible"], f"{close}: main still visible"
    assert app.process.poll() is None, f"{close}: closing every window ended the application"


# Window commands act on the calling window. (command, calling window, expected afterwards)
WINDOW_STEPS = [
    ("focus_window", "main", {"main": (True, True), "setting": (True, False)}),
    ("hide_window", "setting", {"main": (True, True), "setting": (False, False)}),
    ("show_window", "setting", {"main": (True, None), "setting": (True, None)}),
    ("focus_window", "setting", {"main": (True, False), "setting": (True, True)}),
    ("toggle_window", "main", {"main": (False, False), "setting": (True, True)}),
    ("toggle_window", "main", {"main": (True, True), "setting": (True, False)}),
    ("window:minimize", "main", {"main": (True, None)}),
    ("show_window", "main", {"main": (True, None)}),
]


def test_window_commands_act_on_the_calling_window(app):
    app.ok("open_window", {"label": "setting"})
    for step, (cmd, label, expected) in enumerate(WINDOW_STEPS):
        assert app.ok(cmd, label=label) is None, f"step {step}: {cmd} from {label}"
        windows = app.windows()
        for window, (visible, focused) in expected.items():
            got = windows[window]
            assert got["visible"] == visible, f"step {step} ({cmd} from {label}): {window} is {got}"
            if focused is not None:
                assert got["focused"] == focused, f"step {step} ({cmd} from {label}): {window} is {got}"


def test_maximize_state_is_kept_per_window(app):
    app.ok("open_window", {"label": "setting"})
    assert app.ok("window:start_dragging") is None
    for cmd, maximized in [("window:maximize", True), ("window:maximize", True), ("window:unmaximize", False)]:
        app.ok(cmd)
        assert app.ok("window:is_maximized") is maximized, f"after {cmd}"
        assert app.ok("window:is_maximized", label="setting") is False, f"after {cmd} on main"


def test_tray_toggle_hides_then_shows_and_focuses_main(app):
    app.ok("open_window", {"label": "setting"})  # takes the focus
    assert app.post("/tray/menu/toggle").status == 204
    assert not app.windows()["main"]["visible"], "toggle did not hide main"
    assert app.post("/tray/menu/toggle").status == 204
    main = app.windows()["main"]
    assert shown_and_focused(main), f"toggle did not bring main back: {main}"


def test_tray_click_brings_main_forward_and_never_hides_it(app):
    app.ok("open_window", {"label": "setting"})
    for click in range(2):
        assert app.post("/tray/click").status == 204
        main = app.windows()["main"]
        assert shown_and_focused(main), f"click {click}: main is {main}"
    app.post("/tray/menu/toggle")
    assert app.post("/tray/click").status == 204
    assert shown_and_focused(app.windows()["main"]), "click did not show a hidden main"


def test_tray_setting_opens_one_settings_window(app):
    for entry in range(2):
        assert app.post("/tray/menu/setting").status == 204
    app.ok("window:close", label="setting")
    assert app.post("/tray/menu/setting").status == 204
    windows = app.windows()
    assert sorted(windows) == ["main", "setting"], f"windows {list(windows)}"
    assert shown_and_focused(windows["setting"]), f"setting is {windows['setting']}"
    assert (windows["setting"]["x"], windows["setting"]["y"]) == (460, 140), f"setting is {windows['setting']}"


def test_an_unknown_tray_entry_changes_nothing(app):
    app.wait_for_window("main", "reached its corner", at(1480, 440))
    before = app.windows()
    assert app.post("/tray/menu/explode").status == 204
    assert app.windows() == before
    assert app.process.poll() is None


def test_a_second_launch_hands_over_and_brings_main_back(app, install):
    app.post("/tray/menu/toggle")
    assert not app.windows()["main"]["visible"]

    second = subprocess.run([str(install.exe), "--web"], cwd=install.exe.parent, env=install.env(),
                            capture_output=True, text=True, timeout=START_TIMEOUT)
    assert second.returncode == 0, f"second launch exit {second.returncode}: {second.stdout} {second.stderr}"
    assert "Web shell:" not in second.stdout, "the second launch started a shell of its own"

    app.wait_for_line("Another instance detected, focusing existing window")
    app.wait_for_window("main", "was shown and focused", shown_and_focused)


def test_tray_quit_ends_the_application_cleanly(app):
    app.ok("open_window", {"label": "setting"})
    busy = app.bridge("setting")
    for n in range(200):  # still being answered while the application ends
        busy.send_raw(f'{{"id": {n}, "cmd": "get_notes", "args": {{"page": 1, "limit": 50}}}}')
    assert app.post("/tray/menu/quit").status == 204
    code = app.process.wait(START_TIMEOUT)
    assert code == 0, f"exit code {code}; stderr: {app.errors[-40:]}"


def test_a_copy_that_was_killed_leaves_nothing_in_the_way_of_the_next(launcher, install):
    first = launcher.start(install)
    note_id = first.ok("add_note", {"note": {"title": "kept", "content": "", "bg_color": ""}})
    first.kill()

    second = launcher.start(install)
    assert second.ok("get_note", {"id": note_id})["title"] == "kept", "a committed note was lost"
    assert second.windows()["main"]["visible"]

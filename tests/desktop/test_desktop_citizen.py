"""The character as a good desktop citizen on a real X desktop: clicks through its empty parts
when asked to, and comes back where it was dragged to, within the monitors present."""

import re
import subprocess
import threading
import time

import pytest

from conftest import DesktopApp, wait_until
from stored_settings import store_setting, stored_setting
from test_desktop import placed_at

MAIN = (1480, 440)  # the default place on the 1920 x 1080 screen
SIZE = (400, 600)
# Beside the character's head, left of its hair at the widest swing: the page paints nothing there.
BESIDE = (MAIN[0] + 30, MAIN[1] + 120)
FACE = (200, 180)  # where the face is in the window


def store_character_record(database, record):
    store_setting(database, "live2d_settings", record)


def stored_character_record(database):
    return stored_setting(database, "live2d_settings")


@pytest.fixture
def start_app(desktop, tmp_path, velkora_exe):
    """Starts a copy of its own, optionally with a stored character record; quits it afterwards."""
    apps = []

    def start(record=None):
        seed = (lambda app: store_character_record(app.database, record)) if record else None
        app = DesktopApp(desktop, tmp_path / f"copy{len(apps)}", velkora_exe, before_start=seed)
        apps.append(app)
        return app

    yield start
    for app in apps:
        if app.process.poll() is None:
            app.quit()


class EventWindow:
    """An xev window under the character window that reports the button presses it gets."""

    def __init__(self, desktop):
        self.process = subprocess.Popen(["xev", "-geometry", "600x800+1380+300", "-event", "button"],
                                        env=desktop.env(), stdout=subprocess.PIPE, text=True)
        self.presses = 0
        desktop.window_titled("Event Tester")
        threading.Thread(target=self._count, daemon=True).start()

    def _count(self):
        for line in self.process.stdout:
            if line.startswith("ButtonPress"):
                self.presses += 1

    def close(self):
        self.process.terminate()
        self.process.wait(10)


@pytest.fixture
def event_window(desktop):
    window = EventWindow(desktop)
    yield window
    window.close()


def character_point(desktop):
    """A point on the drawn face, or None while the character is not drawn: sampled every 8 px
    over the window, the drawn sample nearest the face's place whose neighbours are all drawn too.
    Without a compositor the transparent parts are black."""
    text = desktop.run("import", "-window", "root", "-crop", f"{SIZE[0]}x{SIZE[1]}+{MAIN[0]}+{MAIN[1]}", "+repage",
                       "-filter", "point", "-resize", f"{SIZE[0] // 8}x{SIZE[1] // 8}", "txt:-")
    drawn = set()
    for x, y, r, g, b in re.findall(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)", text, re.M):
        if int(r) + int(g) + int(b) > 60:
            drawn.add((int(x) * 8 + 4, int(y) * 8 + 4))
    inner = [(x, y) for x, y in drawn if all((x + dx, y + dy) in drawn for dx in (-8, 0, 8) for dy in (-8, 0, 8))]
    near = [p for p in inner if abs(p[0] - FACE[0]) <= 40 and abs(p[1] - FACE[1]) <= 40]
    if not near:
        return None
    x, y = min(near, key=lambda p: (p[0] - FACE[0]) ** 2 + (p[1] - FACE[1]) ** 2)
    return MAIN[0] + x, MAIN[1] + y


def click(desktop, point, button=1):
    desktop.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))


def test_without_click_through_the_whole_window_takes_clicks(desktop, start_app, event_window):
    start_app()
    placed_at(desktop, desktop.window("main"), *MAIN)
    time.sleep(3)  # the page has started and would have reported its region by now
    for _ in range(3):
        click(desktop, BESIDE)
        time.sleep(0.5)
    assert event_window.presses == 0, "a click on the character window reached the window below"


def test_with_click_through_empty_parts_pass_clicks_and_the_character_keeps_them(desktop, start_app, event_window):
    app = start_app({"live2d_model_label": "", "click_through": True})
    placed_at(desktop, desktop.window("main"), *MAIN)
    face = wait_until(lambda: character_point(desktop), "the character drawn", timeout=60)

    def passed():
        click(desktop, BESIDE)
        time.sleep(0.3)
        return event_window.presses > 0
    wait_until(passed, "a click beside the head reaching the window below")
    desktop.screenshot("8-click-through-on")

    before = event_window.presses
    click(desktop, face, button=3)
    time.sleep(1)  # the menu is drawn, and the page has added it to the window's input shape
    desktop.screenshot("9-click-through-menu-on-the-character")
    # The menu opens where the character was clicked: below an 8 px padding, entries 32 px apart;
    # the fourth opens the settings.
    click(desktop, (face[0] + 60, face[1] + 8 + 3 * 32 + 16))
    wait_until(lambda: desktop.windows_in_role("setting"), "the settings window opened from the character's menu")
    assert event_window.presses == before, f"a click on the character at {face} or its menu went through"
    assert app.count("create_window: setting") == 1


def test_dragged_character_comes_back_where_it_was_left_within_the_screen(desktop, start_app):
    app = start_app()
    main = desktop.window("main")
    placed_at(desktop, main, *MAIN)
    # The character is drawn once its page has started, and so listens for presses.
    grab = wait_until(lambda: character_point(desktop), "the character drawn", timeout=60)
    desktop.run("xdotool", "mousemove", *map(str, grab), "mousedown", "1")
    time.sleep(0.5)  # the page asks the shell to start the drag
    for step in range(1, 11):
        desktop.run("xdotool", "mousemove", str(grab[0] - 90 * step), str(grab[1] - 30 * step))
        time.sleep(0.05)
    desktop.run("xdotool", "mouseup", "1")
    dropped = (MAIN[0] - 900, MAIN[1] - 300)
    placed_at(desktop, main, *dropped)
    app.wait_for_line(f"Character place remembered: ({dropped[0]}, {dropped[1]})")
    assert stored_character_record(app.database)["character_place"] == {"x": dropped[0], "y": dropped[1]}
    desktop.screenshot("10-character-dragged")

    # (saved place, where it must come back): as left; partly off the screen: pulled in; on a
    # monitor no longer there: the default place.
    cases = [(dropped, dropped), ((1700, 900), (1920 - SIZE[0], 1080 - SIZE[1])), ((5000, 3000), MAIN)]
    for saved, expected in cases:
        app.quit()
        record = stored_character_record(app.database)
        record["character_place"] = {"x": saved[0], "y": saved[1]}
        store_character_record(app.database, record)
        app.start()
        placed_at(desktop, desktop.window("main"), *expected)

"""The character as a good desktop citizen on a real X desktop: clicks through its empty parts
when asked to, and comes back where it was dragged to, within the monitors present."""

import json
import re
import sqlite3
import subprocess
import threading
import time

import pytest

from conftest import DesktopApp, wait_until
from test_desktop import placed_at

MAIN = (1480, 440)  # the default place on the 1920 x 1080 screen
SIZE = (400, 600)
BAND = (MAIN[0] + 200, MAIN[1] + 40)  # above the character's head: the page paints nothing there

CREATE_SETTINGS = """CREATE TABLE IF NOT EXISTS settings (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                key TEXT NOT NULL UNIQUE,
                value TEXT NOT NULL,
                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
            )"""


def store_character_record(database, record):
    with sqlite3.connect(database) as db:
        db.execute(CREATE_SETTINGS)
        db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('live2d_settings', ?)", (json.dumps(record),))
    db.close()


def stored_character_record(database):
    with sqlite3.connect(database) as db:
        row = db.execute("SELECT value FROM settings WHERE key = 'live2d_settings'").fetchone()
    db.close()
    return json.loads(row[0]) if row else None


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
    """A point well inside the drawn character: sampled every 8 px over the canvas (the lower
    400 x 400 of the window), the sample nearest its middle whose neighbours are all drawn too.
    Without a compositor the transparent parts are black."""
    left, top = MAIN[0], MAIN[1] + 200
    text = desktop.run("import", "-window", "root", "-crop", f"400x400+{left}+{top}", "+repage",
                       "-filter", "point", "-resize", "50x50", "txt:-")
    drawn = set()
    for x, y, r, g, b in re.findall(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)", text, re.M):
        if int(r) + int(g) + int(b) > 60:
            drawn.add((int(x), int(y)))
    inner = [(x, y) for x, y in drawn if all((x + dx, y + dy) in drawn for dx in (-1, 0, 1) for dy in (-1, 0, 1))]
    assert inner, "no drawn character found in the window"
    x, y = min(inner, key=lambda p: (p[0] - 25) ** 2 + (p[1] - 20) ** 2)
    return left + x * 8 + 4, top + y * 8 + 4


def click(desktop, point, button=1):
    desktop.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", str(button))


def test_without_click_through_the_whole_window_takes_clicks(desktop, start_app, event_window):
    start_app()
    placed_at(desktop, desktop.window("main"), *MAIN)
    time.sleep(3)  # the page has started and would have reported its region by now
    for _ in range(3):
        click(desktop, BAND)
        time.sleep(0.5)
    assert event_window.presses == 0, "a click on the character window reached the window below"


def test_with_click_through_empty_parts_pass_clicks_and_the_character_keeps_them(desktop, start_app, event_window):
    start_app({"live2d_model_label": "", "click_through": True})
    placed_at(desktop, desktop.window("main"), *MAIN)

    def passed():
        click(desktop, BAND)
        time.sleep(0.3)
        return event_window.presses > 0
    wait_until(passed, "a click above the head reaching the window below")
    desktop.screenshot("8-click-through-on")

    face = character_point(desktop)
    before = event_window.presses
    click(desktop, face, button=3)
    # The menu opens where the character was clicked: light pixels on what was the character.
    menu = (face[0] + 40, face[1] + 12)
    wait_until(lambda: sum(map(int, re.findall(r"\d+", desktop.pixel(*menu))[:3])) > 600,
               f"the character's menu at {menu}")
    desktop.screenshot("9-click-through-menu-on-the-character")
    assert event_window.presses == before, f"the click on the character at {face} went through"


def test_dragged_character_comes_back_where_it_was_left_within_the_screen(desktop, start_app):
    app = start_app()
    main = desktop.window("main")
    placed_at(desktop, main, *MAIN)
    time.sleep(2)  # the page listens for presses once it has started

    grab = (MAIN[0] + 200, MAIN[1] + 400)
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

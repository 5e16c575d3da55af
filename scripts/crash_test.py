#!/usr/bin/env python3
"""Kills the app with SIGKILL while pages autosave notes, N times, and counts what the kills did.

Each run: start the app on the same install, and while a page saves every note over and over
(each save changes title, content and colour together, all three marked with the save's number),
kill it at a random moment. Then the database file is read directly:
  corrupt  - SQLite's integrity check finds anything wrong;
  torn     - a note whose three fields come from different saves;
  lost     - a note older than the last save the app had acknowledged for it.
Prints one line of figures per run and a summary; exits 1 when anything was lost, torn or corrupt.

    scripts/crash_test.py [N] (VELKORA_EXE names the executable; build/velkora by default)
"""
import asyncio
import os
import random
import re
import sqlite3
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "blackbox"))
from conftest import EventLoopThread, Install, Velkora  # noqa: E402

NOTES = 6
MAX_CONTENT = 48 * 1024
SAVE = re.compile(r"^v(\d+)\|")


def save_of(title, content, color):
    """The save numbers of the three fields."""
    numbers = [title.removeprefix("v"), (SAVE.match(content) or [None, "?"])[1], color.removeprefix("#v")]
    return numbers


def autosave(loop, bridge, ids, acked, stop):
    version = max(acked.values(), default=0)
    while not stop.is_set():
        version += 1
        futures = {}
        for note_id in ids:
            content = f"v{version}|" + "x" * random.randrange(MAX_CONTENT)
            args = {"id": note_id, "note": {"title": f"v{version}", "content": content, "bg_color": f"#v{version}"}}
            futures[note_id] = asyncio.run_coroutine_threadsafe(bridge.calls([("update_note", args)]), loop.loop)
        for note_id, future in futures.items():
            try:
                (answer,) = future.result(10)
            except Exception:
                return  # the app is gone
            if "ok" in answer:
                acked[note_id] = version


def examine(database, acked):
    """(corrupt, torn, lost) for the file as the kill left it."""
    # Opened as the app's next start opens it: a hot journal left by the kill is rolled back first
    # (read-only, it could not be, and the half-written pages would read as damage).
    db = sqlite3.connect(database)
    try:
        corrupt = db.execute("PRAGMA integrity_check").fetchall() != [("ok",)]
        rows = {row[0]: row[1:] for row in db.execute("SELECT id, title, content, bg_color FROM notes")}
    except sqlite3.DatabaseError:
        return 1, 0, 0
    finally:
        db.close()
    torn = lost = 0
    for note_id, version in acked.items():
        if note_id not in rows:
            lost += 1
            continue
        numbers = save_of(*rows[note_id])
        if len(set(numbers)) != 1:
            torn += 1
        elif int(numbers[0]) < version:
            lost += 1
    return int(corrupt), torn, lost


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    exe = Path(os.environ.get("VELKORA_EXE", ROOT / "build" / "velkora"))
    loop = EventLoopThread()
    totals = {"corrupt": 0, "torn": 0, "lost": 0, "rebuilt": 0}
    failed = 0
    with tempfile.TemporaryDirectory(prefix="velkora-crash-") as tmp:
        install = Install.create(Path(tmp), exe)
        acked = {}
        for run in range(1, runs + 1):
            app = Velkora(loop, install)
            rebuilt = app.ok("get_startup_notice") is not None
            totals["rebuilt"] += rebuilt
            if not acked:
                for _ in range(NOTES):
                    note_id = app.ok("add_note", {"note": {"title": "v0", "content": "v0|", "bg_color": "#v0"}})
                    acked[note_id] = 0
            bridge = app.bridge()
            stop = threading.Event()
            saver = threading.Thread(target=autosave, args=(loop, bridge, list(acked), acked, stop))
            saver.start()
            time.sleep(random.uniform(0.05, 0.6))
            app.kill()
            stop.set()
            saver.join()
            app.close_bridges()
            corrupt, torn, lost = examine(install.database, acked)
            totals["corrupt"] += corrupt
            totals["torn"] += torn
            totals["lost"] += lost
            failed += bool(corrupt or torn or lost or rebuilt)
            print(f"kill {run}: last acknowledged save {max(acked.values())}, "
                  f"corrupt {corrupt}, torn {torn}, lost {lost}", flush=True)
    loop.close()
    print(f"{runs} kills: {totals['lost']} lost, {totals['torn']} torn, {totals['corrupt']} corrupt, "
          f"{totals['rebuilt']} starts that rebuilt the store")
    print(f"{runs - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

"""What the desktop application costs while it sits on the screen: CPU and memory of the whole tree.

Runs the real build on its own Xvfb screen (no GPU: WebKitGTK draws with the CPU) with the stand-in
companion service (tests/blackbox/fake_service.py) as its service, so the tree is the application,
WebKitWebProcess, WebKitNetworkProcess and the service. A first launch creates the database; the
benchmark then stores the service's port and the character's sleep delay and launches again:

- launch → first frame: until the character window's picture first shows the character (the
  first capture, xwd every few ms, that differs from the one before the canvas drew);
- CPU over WINDOW seconds (utime + stime of every process of the tree from /proc, divided by the
  window): idle and visible from 15 s after start, asleep once the character has dozed off (the
  sleep delay is set short for this), and hidden (the character window unmapped, as a minimised
  window is);
- PSS of the tree (/proc/<pid>/smaps_rollup) at each of those moments;
- with --soak-minutes N (60 for the full hour): N minutes of use under a window manager (openbox),
  a reply with speech pushed by the stand-in every 10 s, the settings window and the notes window
  opened through the character's menu and closed by the window manager every minute; the tree's
  PSS and private dirty memory once a minute, and their growth after the first WARMUP minutes;
  with --collect, each minute's reading comes after a full JavaScript collection in the web process
  (through WebKit's inspector), so that it counts what the pages keep, not what the collector has
  not taken yet.

Usage: desktop_idle_bench.py VELKORA [--window S] [--sleep-delay S] [--soak-minutes N] [--collect]
"""

import argparse
import base64
import io
import json
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import wave
from pathlib import Path

from desktop_bench import Screen, capture, cpu_by_process, find_window, memory_by_process, memory_kib, windows_named
from webkit_inspector import INSPECTOR_ENV, full_collection

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "blackbox"))
from conftest import FakeService, Install, free_port  # noqa: E402

SETTLE_AFTER_START = 15.0
WARMUP_MINUTES = 5
EVENT_EVERY = 10.0
# The character window's menu (right click): entries 32 px apart below an 8 px padding.
MENU_ENTRY = {"notes": 3, "settings": 4}
MENU_ROW = 32


def speech_wav(seconds=1.0, rate=16000):
    """A short tone as WAV, base64, for the page to play as speech."""
    count = int(seconds * rate)
    frames = struct.pack(f"<{count}h", *(4000 if (i // 20) % 2 else -4000 for i in range(count)))
    data = io.BytesIO()
    with wave.open(data, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)
    return base64.b64encode(data.getvalue()).decode()


class Run:
    """One launch of the application on the screen, with its service and windows."""

    def __init__(self, screen, install, inspector_port=None):
        self.env = screen.env(install.root)
        self.inspector_port = inspector_port
        if inspector_port:
            self.env[INSPECTOR_ENV] = f"127.0.0.1:{inspector_port}"
        self.env["PATH"] = "/usr/bin:" + self.env.get("PATH", "")  # the stand-in needs Debian's aiohttp
        self.start = time.monotonic()
        self.process = subprocess.Popen([str(install.exe)], env=self.env, cwd=install.root,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = find_window(self.env, "main", self.process)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout.split()

    def first_frame(self):
        """Seconds from the launch until the character window's picture first changed."""
        blank = capture(self.env, self.window)
        while capture(self.env, self.window) in (blank, None):
            if time.monotonic() - self.start > 120:
                sys.exit("the character window never drew")
        return time.monotonic() - self.start

    def cpu_and_pss(self, seconds):
        """Whole-tree CPU % of one core over `seconds`, PSS in MiB, and the CPU % by process name."""
        before = cpu_by_process(self.process.pid)
        time.sleep(seconds)
        by_name = {}
        for (pid, name), total in cpu_by_process(self.process.pid).items():
            by_name[name] = by_name.get(name, 0.0) + (total - before.get((pid, name), 0.0)) / seconds * 100
        return sum(by_name.values()), memory_kib(self.process.pid)[0] / 1024, by_name

    def shown(self, role):
        """The application's window in `role` while it is on the screen, else None."""
        for window in windows_named(self.env, role):
            info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True, text=True).stdout
            if "IsViewable" in info:
                return window
        return None

    def open_by_menu(self, entry, role):
        geometry = self.xdotool("getwindowgeometry", "--shell", self.window)
        where = dict(item.split("=") for item in geometry if "=" in item)
        x, y = int(where["X"]) + 60, int(where["Y"]) + 60
        self.xdotool("mousemove", str(x), str(y), "click", "3")
        time.sleep(0.5)
        self.xdotool("mousemove", str(x + 30), str(y + 8 + MENU_ROW * MENU_ENTRY[entry] + MENU_ROW // 2), "click", "1")
        deadline = time.monotonic() + 30
        while not (found := self.shown(role)):
            if time.monotonic() > deadline:
                return None
            time.sleep(0.2)
        return found

    def stop(self):
        self.process.terminate()
        self.process.wait(20)


def store_settings(install, service_port, sleep_delay):
    with sqlite3.connect(install.database) as db:
        for key, value in (("backend_settings", {"port": service_port}),
                           ("live2d_settings", {"live2d_model_label": "", "selected_model_option": None,
                                                "sleep_delay_seconds": sleep_delay})):
            db.execute("INSERT INTO settings (key, value) VALUES (?, ?) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value", (key, json.dumps(value)))


def soak(run, service, minutes):
    """PSS (MiB) at the end of each minute of simulated use."""
    audio = speech_wav()
    curve = []
    for minute in range(minutes):
        started = time.monotonic()
        for role, entry in (("setting", "settings"), ("note-management", "notes")):
            opened = run.open_by_menu(entry, role)
            if not opened:
                sys.exit(f"minute {minute + 1}: the {role} window did not open from the character's menu")
            time.sleep(3)
            # As the user does: the window manager asks the window to close.
            subprocess.run(["wmctrl", "-i", "-c", opened], env=run.env, check=True)
        while time.monotonic() - started < 60:
            reply = {"type": "assistant_text", "text": f"第 {minute + 1} 分钟的回答"}
            speech = {"type": "tts_audio", "audio": audio}
            service.push({"text": json.dumps(reply)}, {"text": json.dumps(speech)})
            time.sleep(min(EVENT_EVERY, max(0.0, 60 - (time.monotonic() - started))))
        if run.process.poll() is not None:
            sys.exit(f"the application ended during minute {minute + 1} with {run.process.returncode}")
        if run.inspector_port:
            if failure := full_collection(run.inspector_port):
                sys.exit(f"minute {minute + 1}: no full collection: {failure}")
            time.sleep(1)  # the allocator hands the freed pages back shortly after
        by_process = memory_by_process(run.process.pid)
        curve.append(tuple(sum(values[i] for values in by_process.values()) / 1024 for i in (0, 2)))
        shares = ", ".join(f"{name} {pss / 1024:.0f}/{private / 1024:.0f}"
                           for (_, name), (pss, _, private) in sorted(by_process.items()))
        print(f"soak minute {minute + 1}: PSS {curve[-1][0]:.1f} MiB, private dirty {curve[-1][1]:.1f} MiB "
              f"(PSS/private dirty by process: {shares})", flush=True)
    return curve


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkora", type=Path)
    parser.add_argument("--window", type=float, default=60.0, help="seconds each CPU figure is taken over")
    parser.add_argument("--sleep-delay", type=int,
                        help="the character's sleep delay, seconds; by default just after the idle window")
    parser.add_argument("--soak-minutes", type=int, default=0)
    parser.add_argument("--collect", action="store_true",
                        help="read the soak's memory after a full JavaScript collection in the web process")
    options = parser.parse_args()
    # The idle figure must not take in the start of the doze.
    awake_until = int(SETTLE_AFTER_START + options.window) + 5
    if options.sleep_delay is None:
        options.sleep_delay = awake_until
    elif options.sleep_delay < awake_until:
        parser.error(f"--sleep-delay must be at least {awake_until} s, so the character is awake while idle")

    screen = Screen()
    try:
        with tempfile.TemporaryDirectory() as scratch:
            install = Install.create(Path(scratch), options.velkora)
            service = FakeService(install, free_port())
            service.place_script().configure(start="serve")
            first = Run(screen, install)
            first.stop()
            store_settings(install, service.port, options.sleep_delay)

            run = Run(screen, install, free_port() if options.collect else None)
            try:
                launch = run.first_frame()
                time.sleep(max(0.0, SETTLE_AFTER_START - (time.monotonic() - run.start)))
                figures = {"idle, visible": run.cpu_and_pss(options.window)}
                time.sleep(max(0.0, options.sleep_delay + 5 - (time.monotonic() - run.start)))
                figures["asleep"] = run.cpu_and_pss(options.window)
                run.xdotool("windowunmap", run.window)
                time.sleep(2)
                figures["hidden"] = run.cpu_and_pss(options.window)
                run.xdotool("windowmap", run.window)
                curve = []
                if options.soak_minutes:
                    # Windows are opened and closed as on a desktop, with a window manager.
                    wm = subprocess.Popen(["openbox", "--sm-disable"], env=run.env,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    time.sleep(2)
                    try:
                        curve = soak(run, service, options.soak_minutes)
                    finally:
                        wm.terminate()
                        wm.wait(10)
            finally:
                run.stop()
    finally:
        screen.close()

    print()
    print(f"launch → first frame: {launch * 1000:.0f} ms")
    print(f"| State | CPU, whole tree, over {options.window:.0f} s | PSS, whole tree |")
    print("|---|---|---|")
    for state, (cpu, pss, _) in figures.items():
        print(f"| {state} | {cpu:.1f} % of one core | {pss:.0f} MiB |")
    for state, (_, _, by_name) in figures.items():
        shares = sorted(by_name.items(), key=lambda item: -item[1])
        print(f"{state}, by process: " + ", ".join(f"{name} {cpu:.1f} %" for name, cpu in shares if cpu >= 0.05))
    for index, measure in enumerate(("PSS", "private dirty memory") if curve else ()):
        values = [minute[index] for minute in curve]
        print(f"soak {measure} per minute (MiB): " + ", ".join(f"{value:.0f}" for value in values))
        if len(values) > WARMUP_MINUTES:
            base = values[WARMUP_MINUTES - 1]
            print(f"{measure} growth after minute {WARMUP_MINUTES}: {values[-1] - base:+.1f} MiB, "
                  f"largest {max(values[WARMUP_MINUTES:]) - base:+.1f} MiB")


if __name__ == "__main__":
    main()

"""Launch time and memory of the desktop shell, against the floor of a bare GTK + WebKitGTK window.

Runs on its own Xvfb screen (1920 x 1080) with its own session bus; no window manager, so nothing
but the programs measured draws. For each launch:

- page ready: from the launch until the window's pixels reach their final state. The character
  window's page first shows "Loading…" and replaces it with the answer of its first command
  ("get_notes"), after which nothing changes: the first capture equal to the settled one is the
  moment that answer was on screen. The floor's empty page settles as soon as it is painted.
  Captures with xwd every few milliseconds, so the figure is good to about one capture.
- memory: PSS and RSS summed over the process and all its descendants (the web process and the
  network process) from /proc/<pid>/smaps_rollup, after IDLE seconds with the window shown.
- CPU time: user and system time of the same processes by then. Unlike the wall-clock time it
  hardly depends on what else the machine is doing.

Usage: desktop_bench.py VELKORA FLOOR [--launches N]
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

IDLE = 5.0
SETTLE = 3.0
TIMEOUT = 60.0


def descendants(pid):
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry.name))
    found, queue = [], [pid]
    while queue:
        current = queue.pop()
        found.append(current)
        queue.extend(children.get(current, []))
    return found


def cpu_by_process(pid):
    """User and system CPU time used so far by each process of the tree, by (pid, name)."""
    used = {}
    for member in descendants(pid):
        try:
            name, fields = Path(f"/proc/{member}/stat").read_text().rsplit(")", 1)
        except OSError:
            continue
        fields = fields.split()
        used[member, name.split("(", 1)[1]] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    return used


def cpu_seconds(pid):
    """User and system CPU time used so far by the process tree."""
    return sum(cpu_by_process(pid).values())


def memory_by_process(pid):
    """(PSS, RSS, private dirty) in KiB of each process of the tree, by (pid, name). Private dirty
    memory (its heaps, mostly) is what a leak grows: unlike PSS, and unlike private clean pages, it
    does not move when other processes that map the same libraries start or end (another WebKit
    application, say)."""
    used = {}
    for member in descendants(pid):
        try:
            text = Path(f"/proc/{member}/smaps_rollup").read_text()
            name = Path(f"/proc/{member}/stat").read_text().rsplit(")", 1)[0].split("(", 1)[1]
        except OSError:
            continue
        values = dict(line.split(":", 1) for line in text.splitlines() if ":" in line)
        used[member, name] = tuple(int(values.get(key, "0 kB").split()[0]) for key in ("Pss", "Rss", "Private_Dirty"))
    return used


def memory_kib(pid):
    """(PSS, RSS) in KiB over the process tree."""
    used = memory_by_process(pid).values()
    return sum(pss for pss, _, _ in used), sum(rss for _, rss, _ in used)


class Screen:
    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL,
        )
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, text=True)
        self.bus_address = self.bus.stdout.readline().strip()

    def env(self, root):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self.bus_address,
                   XDG_RUNTIME_DIR=str(root / "rt"), XDG_DATA_HOME=str(root / "data"))
        return env

    def close(self):
        for process in (self.bus, self.xvfb):
            process.terminate()
            process.wait(10)


def windows_named(env, name):
    """Windows whose role (the application's window label; titles follow the language) or, for the
    floor program, whose title is `name`."""
    def search(*how):
        found = subprocess.run(["xdotool", "search", *how], env=env, capture_output=True, text=True)
        return found.stdout.split()

    def role(window):
        found = subprocess.run(["xprop", "-id", window, "WM_WINDOW_ROLE"], env=env, capture_output=True, text=True)
        return found.stdout

    titled = search("--name", f"^{name}$")
    return titled or [window for window in search("--classname", "^velkora$") if f'= "{name}"' in role(window)]


def find_window(env, name, process):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        found = windows_named(env, name)
        if found:
            return found[0]
        if process.poll() is not None:
            sys.exit(f"{name}: the program ended with {process.returncode} before its window appeared")
        time.sleep(0.005)
    sys.exit(f"no window named {name} within {TIMEOUT} s")


def capture(env, window):
    image = subprocess.run(["xwd", "-silent", "-id", window], env=env, capture_output=True).stdout
    return hashlib.sha1(image).hexdigest() if image else None


def measure(screen, command, title, root):
    env = screen.env(root)
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=root, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(env, title, process)
        # Capture until the picture has not changed for SETTLE seconds; the first capture of that
        # final picture is when the page was ready.
        ready, picture = time.monotonic() - start, capture(env, window)
        while time.monotonic() - start - ready < SETTLE:
            now, current = time.monotonic() - start, capture(env, window)
            if current != picture:
                ready, picture = now, current
            if now > TIMEOUT:
                sys.exit(f"{title}: the window never settled")
        time.sleep(IDLE)
        pss, rss = memory_kib(process.pid)
        processes = len(descendants(process.pid))
        return ready, pss, rss, processes, cpu_seconds(process.pid)
    finally:
        process.terminate()
        process.wait(10)


def install(root, exe):
    (root / "app").mkdir()
    (root / "rt").mkdir(mode=0o700)
    (root / "data").mkdir()
    copy = root / "app" / exe.name
    shutil.copy2(exe, copy)
    return copy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velkora", type=Path)
    parser.add_argument("floor", type=Path)
    parser.add_argument("--launches", type=int, default=5)
    options = parser.parse_args()

    screen = Screen()
    results = {"velkora": [], "floor": []}
    try:
        for launch in range(options.launches):
            for name, exe, title in (("velkora", options.velkora, "main"), ("floor", options.floor, "floor")):
                with tempfile.TemporaryDirectory() as scratch:
                    root = Path(scratch)
                    copy = install(root, exe)
                    result = measure(screen, [str(copy)], title, root)
                results[name].append(result)
                print(f"{name:8} launch {launch + 1}: page ready {result[0] * 1000:.0f} ms, "
                      f"PSS {result[1] / 1024:.1f} MiB, RSS {result[2] / 1024:.1f} MiB, {result[3]} processes, "
                      f"CPU {result[4]:.2f} s", flush=True)
    finally:
        screen.close()

    print()
    print("| Figure (median) | Velkora | Floor | Difference |")
    print("|---|---|---|---|")
    rows = [("launch → page ready", 0, 1000, "ms"), ("CPU time, whole tree, until idle", 4, 1000, "ms"),
            ("PSS, whole tree", 1, 1 / 1024, "MiB"), ("RSS, whole tree", 2, 1 / 1024, "MiB")]
    for label, index, factor, unit in rows:
        app = statistics.median(r[index] for r in results["velkora"]) * factor
        floor = statistics.median(r[index] for r in results["floor"]) * factor
        print(f"| {label} | {app:.0f} {unit} | {floor:.0f} {unit} | {app - floor:+.0f} {unit} |")


if __name__ == "__main__":
    main()

"""Measures what one page's large bridge message costs the others and the app's memory:

- stall: while page A sends 16 MiB messages of a given shape, page B keeps calling
  `window:is_maximized` (answered on the UI thread); the slowest and median round trip of B's calls
  during A's messages, next to B's alone.
- memory: the app's peak resident memory (VmHWM from /proc/<pid>/status) over its idle figure,
  for each shape in turn (each shape gets a fresh app, so the peak is that shape's own).

Shapes: 16 MiB of text in one string (decoded), 16 MiB of unclosed `[` (refused by the nesting
limit), 8 million small numbers (refused by the limit on values), and 100,000 strings of 160 bytes
(decoded: the most values a message may hold).

Usage: VELKORA_EXE=build/velkora /usr/bin/python3 bench/large_message_bench.py [--messages N]
"""
import argparse
import os
import statistics
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "blackbox"))
from conftest import Bridge, EventLoopThread, Install, Launcher  # noqa: E402

MIB = 1024 * 1024


def shapes():
    head = '{"id": 1, "cmd": "ws_is_connected", "args": {"data": "'
    yield "16 MiB string", head + "x" * (16 * MIB - len(head) - 3) + '"}}'
    yield "16 MiB of '['", "[" * (16 * MIB - 1)
    numbers = ",".join(["1"] * (8 * MIB - 64))
    yield f"{len(numbers) // MIB} MiB array of small numbers", \
        '{"id": 1, "cmd": "ws_is_connected", "args": {"data": [%s]}}' % numbers
    strings = ",".join(['"' + "s" * 160 + '"'] * 99_000)
    yield f"{len(strings) // MIB} MiB array of 99,000 strings", \
        '{"id": 1, "cmd": "ws_is_connected", "args": {"data": [%s]}}' % strings


def status(pid, field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) / 1024
    raise AssertionError(field)


def round_trips(bridge, stop):
    times = []
    while not stop.is_set():
        started = time.perf_counter()
        bridge.call("window:is_maximized")
        times.append((time.perf_counter() - started) * 1000)
    return times


def round_trips_once(bridge):
    started = time.perf_counter()
    bridge.call("window:is_maximized")
    return (time.perf_counter() - started) * 1000


def measure(launcher, own_loop, exe, name, text, messages):
    with tempfile.TemporaryDirectory() as tmp:
        app = launcher.start(Install.create(Path(tmp), exe))
        # Each page on its own client event loop, so that sending 16 MiB does not hold up B's client.
        sender, bystander = app.bridge(), Bridge(own_loop, app.bridge_url())
        bystander.call("window:is_maximized")
        idle = status(app.process.pid, "VmRSS")
        alone = [round_trips_once(bystander) for _ in range(200)]
        stop = threading.Event()
        result = {}
        watcher = threading.Thread(target=lambda: result.setdefault("times", round_trips(bystander, stop)))
        watcher.start()
        for _ in range(messages):
            sender.send_raw(text)
            sender.next_stray()
        stop.set()
        watcher.join()
        peak = status(app.process.pid, "VmHWM")
        bystander.close()
        app.quit()
    during = result["times"]
    print(f"{name}: B alone median {statistics.median(alone):.2f} ms, max {max(alone):.2f} ms; "
          f"during A's messages median {statistics.median(during):.2f} ms, max {max(during):.2f} ms "
          f"({len(during)} calls); peak memory {peak - idle:.0f} MiB over idle {idle:.0f} MiB",
          flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--messages", type=int, default=5)
    args = parser.parse_args()
    exe = Path(os.environ.get("VELKORA_EXE", REPO / "build" / "velkora"))
    loop, own_loop = EventLoopThread(), EventLoopThread()
    launcher = Launcher(loop)
    try:
        for name, text in shapes():
            measure(launcher, own_loop, exe, name, text, args.messages)
    finally:
        launcher.stop_all()
        loop.close()
        own_loop.close()


if __name__ == "__main__":
    main()

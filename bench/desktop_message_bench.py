"""What one desktop page's large messages cost another window's commands.

Page A (the settings window) sends N messages of one shape, one after the other, each awaited;
page B (the character window) meanwhile calls `window:is_maximized` (answered on the UI thread)
over and over. Prints B's median and slowest round trip alone and during A's messages, and how long
A's messages took, and the app process's peak resident memory (VmHWM) over its figure before
A's messages (not counting the web process, where the page builds its messages). Runs on its own
Xvfb screen and session bus (those of bench/desktop_bench.py), the pages driven through WebKit's
remote inspector (tests/support/page_inspector.py).

Shapes: 16 MiB of text in one string (decoded), 99,000 strings of 160 bytes (decoded: near the
most values a message may hold), and 16 MiB of text beside arrays nested 1,000 deep (refused by the
nesting limit).

Usage: VELKORA_EXE=build/velkora /usr/bin/python3 bench/desktop_message_bench.py [--messages N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "bench"))
sys.path.insert(0, str(REPO / "tests" / "support"))
from desktop_bench import Screen, install  # noqa: E402
from free_port import free_port  # noqa: E402
from page_inspector import PageInspector  # noqa: E402
from waiting import wait_until  # noqa: E402

MIB = 1024 * 1024
SHAPES = {
    "16 MiB string": f"{{text: 'x'.repeat({16 * MIB})}}",
    "99,000 strings of 160 bytes": "{data: Array.from({length: 99000}, () => 's'.repeat(160))}",
    "16 MiB string beside 1,000-deep arrays": f"""{{text: 'x'.repeat({16 * MIB}),
        deep: (() => {{ let v = 0; for (let i = 0; i < 1000; i++) v = [v]; return v; }})()}}""",
}
POST = "window.webkit.messageHandlers.velkora.postMessage"
# B's calls, each as soon as the one before is answered (timers of a page are throttled), until
# stopped; their round trips in ms (the page's
# clock counts whole milliseconds).
LOOP = f"""window.__loop = {{stop: false, done: false, times: []}};
(async () => {{
  while (!__loop.stop) {{
    const started = performance.now();
    await {POST}({{cmd: 'window:is_maximized', args: {{}}}});
    __loop.times.push(performance.now() - started);
  }}
  __loop.done = true;
}})(); 'started'"""


def status(pid, field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) / 1024
    raise AssertionError(field)


def sender(args, messages):
    return f"""window.__sent = null;
(async () => {{
  const args = {args};
  const started = performance.now();
  for (let i = 0; i < {messages}; i++)
    await {POST}({{cmd: 'window:is_maximized', args}}).catch(() => null);
  window.__sent = performance.now() - started;
}})(); 'sending'"""


def round_trips(inspector, page, during):
    inspector.evaluate(page, LOOP)
    during()
    inspector.evaluate(page, "__loop.stop = true")
    wait_until(lambda: inspector.evaluate(page, "__loop.done"), "B's last call", 120)
    return inspector.evaluate(page, "__loop.times")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--messages", type=int, default=5)
    options = parser.parse_args()
    exe = Path(os.environ.get("VELKORA_EXE", REPO / "build" / "velkora"))
    screen = Screen()
    try:
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            port = free_port()
            env = screen.env(root)
            env["WEBKIT_INSPECTOR_HTTP_SERVER"] = f"127.0.0.1:{port}"
            env["ASAN_OPTIONS"] = "detect_leaks=0"
            process = subprocess.Popen([str(install(root, exe))], env=env, cwd=root / "app",
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                inspector = PageInspector(port)
                main_page = inspector.page("main")
                inspector.evaluate(main_page, f"{POST}({{cmd: 'open_window', args: {{label: 'setting'}}}}); 'opening'")
                setting = inspector.page("setting")
                time.sleep(3)  # both pages settle
                idle = status(process.pid, "VmRSS")
                alone = round_trips(inspector, main_page, lambda: time.sleep(2))
                print(f"B alone: median {statistics.median(alone):.0f} ms, max {max(alone):.0f} ms "
                      f"({len(alone)} calls)", flush=True)
                for name, args in SHAPES.items():
                    def send():
                        inspector.evaluate(setting, sender(args, options.messages))
                        wait_until(lambda: inspector.evaluate(setting, "window.__sent"), "A's messages", 600)
                    times = round_trips(inspector, main_page, send)
                    took = inspector.evaluate(setting, "window.__sent")
                    print(f"{name}: during A's {options.messages} messages ({took / options.messages:.0f} ms each) "
                          f"B median {statistics.median(times):.0f} ms, max {max(times):.0f} ms ({len(times)} calls)",
                          flush=True)
                print(f"peak resident memory of the app process {status(process.pid, 'VmHWM') - idle:.0f} MiB "
                      f"over {idle:.0f} MiB before A's messages", flush=True)
            finally:
                process.terminate()
                process.wait(30)
    finally:
        screen.close()


if __name__ == "__main__":
    main()

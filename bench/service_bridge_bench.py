"""Measures the companion service bridge through the running executable and its web shell:

- events: a stand-in service (tests/blackbox/fake_service.py) floods small WSEvents; a page on the
  web shell's bridge receives them as "ws-event". Rate, loss and order over a burst, and the latency
  from the service's send to the page's receipt (both read CLOCK_MONOTONIC) for events sent 2 ms
  apart; the same stand-in sending straight to a client of its own gives the baseline.
- chat: "chat" through the bridge against the same stand-in, next to a direct POST /chat on a new
  connection each (as the core makes it) and a bridge round trip of "ws_is_connected" alone.

Usage: VELKORA_EXE=build/velkora /usr/bin/python3 bench/service_bridge_bench.py [--events N] [--chats N]
"""
import argparse
import asyncio
import http.client
import json
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

import aiohttp

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tests" / "blackbox"))
from conftest import EventLoopThread, FakeService, Install, Launcher, free_port, wait_until_linked  # noqa: E402


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


class Receiver:
    """A WebSocket client on its own task: opened first, then it collects `count` events."""

    def __init__(self, url, count, unwrap):
        self.url, self.count, self.unwrap = url, count, unwrap
        self.ready = asyncio.Event()
        self.seen = []

    async def run(self):
        async with aiohttp.ClientSession() as session:
            async with session.ws_connect(self.url, max_msg_size=0) as ws:
                self.ready.set()
                async for message in ws:
                    now = time.monotonic_ns()
                    text = self.unwrap(json.loads(message.data))
                    if text is None:
                        continue
                    seq, sent = text.split()
                    self.seen.append((int(seq), int(sent), now))
                    if len(self.seen) == self.count:
                        return


def page_event(message):
    if message.get("event") == "ws-event" and message["payload"]["type"] == "assistant_chunk":
        return message["payload"]["text"]
    return None


def direct_event(message):
    return message["text"] if message.get("type") == "assistant_chunk" else None


def summarise(name, seen, count, burst):
    sequences = [s for s, _, _ in seen]
    latencies_ms = [(received - sent) / 1e6 for _, sent, received in seen]
    line = f"{name}: {len(seen)}/{count} received, in order: {sequences == sorted(sequences)}"
    if burst:
        span_s = (seen[-1][2] - seen[0][1]) / 1e9
        line += f", {len(seen) / span_s:,.0f} events/s (first send → last receipt {span_s * 1000:.0f} ms)"
    line += (f", latency median {statistics.median(latencies_ms):.3f} ms, p90 {percentile(latencies_ms, 0.9):.3f} ms,"
             f" p99 {percentile(latencies_ms, 0.99):.3f} ms")
    print(line, flush=True)
    return statistics.median(latencies_ms)


async def flood(service, receiver, count, interval, socket):
    task = asyncio.create_task(receiver.run())
    await asyncio.wait_for(receiver.ready.wait(), 10)
    order = {"count": count, "interval": interval, "socket": socket}
    await asyncio.to_thread(service.test_call, "/test/flood", order)
    await asyncio.wait_for(task, 60)
    return receiver.seen


def events(loop, app, service, count, paced):
    results = {}
    # The stand-in sends to the newest WebSocket only: the benchmark's own client, or the core's.
    for name, url, unwrap, socket in [
            ("direct (service → client)", f"ws://127.0.0.1:{service.port}/ws", direct_event, -1),
            ("through the core (service → page)", app.bridge_url("main"), page_event, 0)]:
        burst = loop.run(flood(service, Receiver(url, count, unwrap), count, 0, socket), 120)
        summarise(f"burst of {count}, {name}", burst, count, True)
        spaced = loop.run(flood(service, Receiver(url, paced, unwrap), paced, 0.002, socket), 120)
        results[name] = summarise(f"{paced} events 2 ms apart, {name}", spaced, paced, False)
    return results


def timed(call):
    start = time.perf_counter()
    call()
    return (time.perf_counter() - start) * 1000


def direct_chat(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        body = json.dumps({"message": "hi", "platform": "p", "model": "m", "base_url": "b", "api_key": "k",
                           "system_prompt": "s"})
        connection.request("POST", "/chat", body=body,
                           headers={"Host": f"127.0.0.1:{port}", "Content-Type": "application/json"})
        assert connection.getresponse().read()
    finally:
        connection.close()


def chats(app, service, count):
    bridge = app.bridge()
    ai = {"platform": "p", "model": "m", "base_url": "b", "api_key": "k", "system_prompt": "s"}
    bridge.call("save_settings", {"key": "ai_settings", "settings": ai})
    calls = {
        "direct POST /chat (new connection)": lambda: direct_chat(service.port),
        "chat through the bridge": lambda: bridge.call("chat", {"message": "hi", "key": "ai_settings"}),
        "ws_is_connected through the bridge": lambda: bridge.call("ws_is_connected"),
    }
    rows = {name: [] for name in calls}
    for _ in range(count):
        for name, call in calls.items():
            rows[name].append(timed(call))
    for name, times in rows.items():
        print(f"{name}: median {statistics.median(times):.3f} ms, p90 {percentile(times, 0.9):.3f} ms", flush=True)
    added = [c - d for c, d in zip(rows["chat through the bridge"], rows["direct POST /chat (new connection)"])]
    print(f"time chat adds over the direct request: median {statistics.median(added):.3f} ms", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--events", type=int, default=20000)
    parser.add_argument("--paced", type=int, default=1000)
    parser.add_argument("--chats", type=int, default=200)
    options = parser.parse_args()
    exe = Path(os.environ.get("VELKORA_EXE", REPO / "build" / "velkora"))
    loop = EventLoopThread()
    launcher = Launcher(loop)
    with tempfile.TemporaryDirectory() as root:
        install = Install.create(Path(root), exe)
        first = launcher.start(install)
        port = free_port()
        first.ok("save_settings", {"key": "backend_settings", "settings": {"port": port}})
        assert first.quit() == 0
        service = FakeService(install, port).place_script()
        app = launcher.start(install)
        app.wait_for_line("[Python Server] 配置同步成功", 15)
        wait_until_linked(app)  # the core opens the link itself
        app.close_bridges()  # the receiver below is then the only page: the client's Python is the limit
        events(loop, app, service, options.events, options.paced)
        chats(app, service, options.chats)
        launcher.stop_all()
    loop.close()


if __name__ == "__main__":
    main()

"""Strangers, stalled pages and malformed requests cannot use up the app's descriptors or memory."""

import base64
import os
import socket
import struct
import time

MIB = 1024 * 1024
IDLE_CONNECTIONS = 1100


def rss_mib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    raise AssertionError("no VmRSS")


def open_limit(pid):
    for line in open(f"/proc/{pid}/limits"):
        if line.startswith("Max open files"):
            soft, hard = line.split()[3:5]
            return soft, hard
    raise AssertionError("no open-file limit")


def raw_bridge(app):
    """A WebSocket to the bridge on a plain socket, so that nothing reads what the app sends."""
    sock = socket.create_connection(("127.0.0.1", app.port))
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall((f"GET /bridge?label=main&token={app.token} HTTP/1.1\r\n"
                  f"Host: 127.0.0.1:{app.port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += sock.recv(1)
    assert head.startswith(b"HTTP/1.1 101"), head
    return sock


def text_frame(text):
    payload = text.encode()
    mask = os.urandom(4)
    header = bytes([0x81]) + (bytes([0x80 | len(payload)]) if len(payload) < 126
                              else bytes([0x80 | 126]) + struct.pack("!H", len(payload)))
    return header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def test_descriptor_limit_is_raised_to_the_hard_limit(app):
    soft, hard = open_limit(app.process.pid)
    assert soft == hard, f"soft {soft}, hard {hard}"


def test_a_page_that_never_reads_is_disconnected_and_its_memory_freed(launcher, install):
    # Freed memory must go back to the system at once, even under the address sanitizer.
    install.extra_env["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=0"
    app = launcher.start(install)
    note_id = app.ok("add_note", {"note": {"title": "big", "content": "x" * MIB, "bg_color": "#fff"}})
    app.ok("get_note", {"id": note_id})
    before = rss_mib(app.process.pid)

    stalled = raw_bridge(app)
    calls = b"".join(text_frame('{"id": %d, "cmd": "get_note", "args": {"id": %d}}' % (i, note_id))
                     for i in range(500))
    stalled.sendall(calls)
    line = app.wait_for_line("stopped reading", timeout=180)  # 64 MiB of answers through a debug build
    assert "window `main`" in line, line

    deadline = time.monotonic() + 10
    while (after := rss_mib(app.process.pid)) > before + 32 and time.monotonic() < deadline:
        time.sleep(0.1)
    assert after <= before + 32, f"{before:.0f} MiB before, {after:.0f} MiB after the page was cut off"
    assert sum("stopped reading" in text for text in app.lines) == 1, "more than one log line"
    # The rest of the 500 calls still run first on a debug build.
    assert "ok" in app.call("get_note", {"id": 1}, timeout=120), "other pages stopped being served"
    stalled.close()


def test_1100_idle_connections_do_not_keep_a_page_out(app):
    idle = []
    try:
        for _ in range(IDLE_CONNECTIONS):
            idle.append(socket.create_connection(("127.0.0.1", app.port)))
        assert app.get("/windows").status == 200
        assert "ok" in app.call("get_note", {"id": 1})
    finally:
        for sock in idle:
            sock.close()
    assert app.get("/windows").status == 200


def test_a_connection_without_a_request_is_closed_within_seconds(app):
    sock = socket.create_connection(("127.0.0.1", app.port))
    sock.settimeout(15)
    started = time.monotonic()
    assert sock.recv(1) == b"", "the idle connection got data"
    assert time.monotonic() - started < 10, "closed only after 10 s"
    sock.close()


def test_two_host_headers_are_refused(app):
    sock = socket.create_connection(("127.0.0.1", app.port))
    sock.sendall((f"GET /windows?token={app.token} HTTP/1.1\r\nHost: 127.0.0.1:{app.port}\r\n"
                  f"Host: evil.example\r\n\r\n").encode())
    sock.settimeout(10)
    answer = sock.recv(4096)
    sock.close()
    assert answer.startswith(b"HTTP/1.1 400"), answer

#!/usr/bin/python3
"""A stand-in for the companion service, for tests of the core's side of the link.

Placed in the install's bin/ as run_server.py (run by python3) or as the executable run_server, and
started by the core with `--port N`. Its behaviour comes from bin/fake_service.json, read at start
and again for every request, so a test can change answers while it runs:

    {"start": "serve" | "exit" | "never_listen" | "silent" | "grandchild",
     "exit_code": 3,
     "routes": {"/chat": {"status": 200, "body": "...", "delay": 0.0}, ...}}

Serving, it writes "ready" to the descriptor named in VELKORA_READY_FD once it listens ("silent":
never). It records what happens, one JSON object per line, in bin/fake_service.log.jsonl: its start
({"event": "start", "pid", "argv", "executable", "token", "ready_fd"}: the VELKORA_SERVICE_TOKEN
and VELKORA_READY_FD it was given, or null), the moment it listens ({"event": "listening"}), every
HTTP request ({"event": "request", "path", "headers", "body"}), every WebSocket upgrade ({"event":
"ws_open", "headers"}), every WebSocket text frame it receives ({"event": "ws_text", "data"}),
every request refused for a missing or wrong token ({"event": "refused", "path"}), and a
grandchild's pid ({"event": "grandchild", "pid"}).

Like the real service, when it was given a token it answers 401 to any request or upgrade whose
"Authorization" is not "Bearer <token>" (its own /test/* endpoints excepted).

Tests drive the WebSocket from outside through /test/* on the same port:
    POST /test/push   [{"text": "..."} | {"binary": "..."} | {"close": 1000} | {"abort": true}
                       | {"big": n} | {"ping": true}, ...]  to every open WebSocket, in order, or
                      to the n-th opened of those still open when the step has "socket": n
    POST /test/flood  {"count": n, "interval": s, "socket": i}: n small "assistant_chunk" events,
                      s seconds apart (default 0), to every open WebSocket or the i-th opened; each
                      carries its sequence number and the monotonic clock in ns when it was sent
    GET  /test/sockets  how many WebSockets are open
"""
import asyncio
import errno
import json
import os
import subprocess
import sys
import time
from pathlib import Path

from aiohttp import web

HERE = Path(__file__).resolve().parent
CONTROL = HERE / "fake_service.json"
RECORD = HERE / "fake_service.log.jsonl"

DEFAULT_ROUTES = {
    "/set_setting": {"status": 200, "body": json.dumps({"success": True, "message": "ok", "data": None})},
}


def control() -> dict:
    try:
        return json.loads(CONTROL.read_text())
    except FileNotFoundError:
        return {}


def record(**entry) -> None:
    with RECORD.open("a") as out:
        out.write(json.dumps(entry) + "\n")


class Socket:
    """One open WebSocket, with what the test endpoints need to end it."""

    def __init__(self, transport):
        self.transport = transport
        self.closing = False
        self.closed = asyncio.get_running_loop().create_future()


sockets: dict = {}  # open WebSocket → Socket, in the order they were opened
TOKEN = os.environ.get("VELKORA_SERVICE_TOKEN")


@web.middleware
async def token_guard(request: web.Request, handler):
    if TOKEN is not None and not request.path.startswith("/test/") and \
            request.headers.get("Authorization") != f"Bearer {TOKEN}":
        record(event="refused", path=request.path)
        return web.Response(status=401, text="no valid token")
    return await handler(request)


async def answer(request: web.Request) -> web.Response:
    body = await request.text()
    record(event="request", method=request.method, path=request.path, headers=dict(request.headers), body=body)
    route = {**DEFAULT_ROUTES, **control().get("routes", {})}.get(request.path)
    if route is None:
        if request.path == "/chat":  # by default an echo, so replies tell requests apart
            message = json.loads(body).get("message", "")
            return web.json_response({"reply": f"echo: {message}"})
        return web.Response(status=404, text="no such route")
    await asyncio.sleep(route.get("delay", 0))
    raw = route.get("body", "")
    body = raw.encode("latin-1") if route.get("bytes") else raw.encode()
    return web.Response(status=route.get("status", 200), body=body, content_type="application/json")


async def websocket(request: web.Request) -> web.WebSocketResponse:
    record(event="ws_open", headers=dict(request.headers))
    ws = web.WebSocketResponse(max_msg_size=0)
    await ws.prepare(request)
    entry = sockets[ws] = Socket(request.transport)
    try:
        async for message in ws:
            if message.type == web.WSMsgType.TEXT:
                record(event="ws_text", data=message.data)
    finally:
        sockets.pop(ws, None)
    if entry.closing:  # let the close handshake finish before the connection goes
        await asyncio.wait_for(entry.closed, 10)
    return ws


async def send_step(ws, entry, step):
    if "text" in step:
        await ws.send_str(step["text"])
    elif "binary" in step:
        await ws.send_bytes(step["binary"].encode())
    elif "ping" in step:
        await ws.ping()
    elif "big" in step:
        await ws.send_str(json.dumps({"type": "tts_audio", "audio": "A" * step["big"]}))
    elif "close" in step:
        entry.closing = True
        await ws.close(code=step["close"])
        entry.closed.set_result(None)
    elif "abort" in step:
        entry.transport.abort()  # the TCP connection ends without a close frame


async def push(request: web.Request) -> web.Response:
    for step in await request.json():
        targets = list(sockets.items())
        if "socket" in step:
            targets = [targets[step["socket"]]]
        for ws, entry in targets:
            try:
                await send_step(ws, entry, step)
            except ConnectionError:
                pass  # the core closed this connection, as a test may want it to
    return web.Response(status=204)


async def flood(request: web.Request) -> web.Response:
    order = await request.json()
    interval = order.get("interval", 0)
    targets = list(sockets)
    if "socket" in order:
        targets = [targets[order["socket"]]]
    for n in range(order["count"]):
        for ws in targets:
            await ws.send_str(json.dumps({"type": "assistant_chunk", "text": f"{n} {time.monotonic_ns()}"}))
        if interval:
            await asyncio.sleep(interval)
    return web.Response(status=204)


async def open_sockets(request: web.Request) -> web.Response:
    return web.json_response(len(sockets))


def say_ready() -> None:
    """Writes "ready" to the descriptor the core named, as the real service does once it serves."""
    descriptor = os.environ.get("VELKORA_READY_FD")
    if descriptor is not None:
        with os.fdopen(int(descriptor), "wb", buffering=0) as pipe:
            pipe.write(b"ready\n")


async def run(app: web.Application, port: int, ready: bool) -> None:
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    await web.TCPSite(runner, "127.0.0.1", port).start()
    record(event="listening", port=port)
    if ready:
        say_ready()
    await asyncio.Event().wait()


def serve(port: int, ready: bool = True) -> None:
    app = web.Application(client_max_size=64 * 1024 * 1024, middlewares=[token_guard])
    app.router.add_post("/test/push", push)
    app.router.add_post("/test/flood", flood)
    app.router.add_get("/test/sockets", open_sockets)
    app.router.add_get("/ws", websocket)
    app.router.add_route("*", "/{tail:.*}", answer)
    try:
        asyncio.run(run(app, port, ready))
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            raise
        print(f"fake service: port {port} is taken", flush=True)
        sys.exit(3)  # as the real service ends


def main() -> int:
    port = int(sys.argv[sys.argv.index("--port") + 1])
    record(event="start", pid=os.getpid(), argv=sys.argv, executable=sys.executable, token=TOKEN,
           ready_fd=os.environ.get("VELKORA_READY_FD"))
    settings = control()
    start = settings.get("start", "serve")
    print(f"fake service: {start} on port {port}", flush=True)
    if start == "exit":
        return settings.get("exit_code", 3)
    if start == "never_listen":
        while True:
            time.sleep(60)
    if start == "silent":  # serves, but never says it is ready
        serve(port, ready=False)
        return 0
    if start == "grandchild":
        grandchild = subprocess.Popen(["sleep", "600"])
        record(event="grandchild", pid=grandchild.pid)
    serve(port)
    return 0


if __name__ == "__main__":
    sys.exit(main())

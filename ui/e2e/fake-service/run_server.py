#!/usr/bin/env python3
"""A stand-in companion service for the browser tests, started by the core like the real one.

Answers /chat with a fixed form of the message and keeps the exchange for GET/DELETE
/conversation, accepts /set_setting, and on its WebSocket /ws sends what a test posts to /push and
keeps what the core sends back (GET /received).
"""

import argparse
import asyncio
import json
import os
import sys
from datetime import datetime, timezone
from importlib.util import find_spec

# The core runs "python3" from the search path, which may lack Debian's aiohttp.
if find_spec("aiohttp") is None and sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__), *sys.argv[1:]])

from aiohttp import WSMsgType, web  # noqa: E402  (must follow the interpreter check)

sockets = set()
received = []
conversation = []


async def chat(request):
    message = (await request.json()).get("message", "")
    reply = f"你好！你刚才说：{message}"
    at = datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    conversation.extend([
        {"role": "user", "content": message, "at": at},
        {"role": "assistant", "content": reply, "at": at},
    ])
    return web.json_response({"reply": reply})


async def get_conversation(_request):
    return web.json_response({"summary": "", "messages": conversation})


async def clear_conversation(_request):
    deleted = len(conversation)
    conversation.clear()
    return web.json_response({"deleted": deleted})


async def set_setting(request):
    await request.json()
    return web.json_response({"success": True, "message": "ok", "data": None})


async def push(request):
    event = await request.json()
    for socket in list(sockets):
        await socket.send_str(json.dumps(event, ensure_ascii=False))
    return web.json_response({"sent_to": len(sockets)})


async def get_received(_request):
    return web.json_response(received)


async def websocket(request):
    socket = web.WebSocketResponse()
    await socket.prepare(request)
    sockets.add(socket)
    try:
        async for message in socket:
            if message.type == WSMsgType.TEXT:
                received.append(json.loads(message.data))
    finally:
        sockets.discard(socket)
    return socket


async def serve(app, port):
    runner = web.AppRunner(app)
    await runner.setup()
    await web.TCPSite(runner, "127.0.0.1", port).start()
    ready = os.environ.get("VELKORA_READY_FD")
    if ready is not None:  # tells the core it serves, as the real service does
        with os.fdopen(int(ready), "wb", buffering=0) as pipe:
            pipe.write(b"ready\n")
    await asyncio.Event().wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--data-dir")  # where the real service keeps its files; nothing kept here
    port = parser.parse_args().port
    app = web.Application()
    app.add_routes([
        web.post("/chat", chat),
        web.get("/conversation", get_conversation),
        web.delete("/conversation", clear_conversation),
        web.post("/set_setting", set_setting),
        web.post("/push", push),
        web.get("/received", get_received),
        web.get("/ws", websocket),
    ])
    asyncio.run(serve(app, port))


if __name__ == "__main__":
    main()

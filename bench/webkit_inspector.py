"""Runs a full JavaScript collection in the desktop build's web process, through WebKit's inspector.

The application must run with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT in its environment. Its
first web view (the character window's) is target 1 of the socket's first connection; the page
itself is a target inside it, named by the first message, to which commands go wrapped.
"""

import asyncio
import json

import aiohttp  # Debian's python3-aiohttp, as the stand-in service uses

INSPECTOR_ENV = "WEBKIT_INSPECTOR_HTTP_SERVER"


async def _full_collection(port):
    async with aiohttp.ClientSession() as session:
        async with session.ws_connect(f"ws://127.0.0.1:{port}/socket/1/1/WebPage", max_msg_size=0) as socket:
            page = None
            async for message in socket:
                data = json.loads(message.data)
                if page is None:
                    if data.get("method") != "Target.targetCreated":
                        continue
                    page = data["params"]["targetInfo"]["targetId"]
                    command = json.dumps({"id": 1, "method": "Heap.gc"})
                    await socket.send_json({"id": 1, "method": "Target.sendMessageToTarget",
                                            "params": {"targetId": page, "message": command}})
                elif data.get("method") == "Target.dispatchMessageFromTarget":
                    answer = json.loads(data["params"]["message"])
                    if answer.get("id") == 1:
                        return answer.get("error")
    return "the inspector closed the connection"


def full_collection(port, timeout=30):
    """Collects all the page's garbage before it returns; None, or what went wrong."""
    try:
        return asyncio.run(asyncio.wait_for(_full_collection(port), timeout))
    except (OSError, aiohttp.ClientError, asyncio.TimeoutError) as error:
        return f"inspector on port {port}: {error!r}"

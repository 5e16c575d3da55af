"""Runs script in the desktop shell's pages through WebKit's remote inspector.

WebKitGTK serves its inspector over HTTP when the application starts with
WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:<port>: the index lists each page's address beside the
WebSocket path of its target. An evaluation opens that WebSocket, hands one Runtime.evaluate to the
page inside it and returns the value. The page helpers below record their calls' answers in the
page, where a later evaluation reads them.
"""

import asyncio
import html
import json
import re
import urllib.request

import aiohttp

from waiting import wait_until

TARGET = re.compile(r'class="targeturl">([^<]*)</div>.*?ws=\' \+ window\.location\.host \+ \'([^\']+)\'')

# Installs `__call(tag, cmd, args)`: posts one call to the shell and, once it is answered, appends
# {tag, at (ms, comparable between the pages of one web process), ok or error} to `__answers`.
CALLS = """
window.__answers = window.__answers || [];
window.__call = (tag, cmd, args) => {
  window.webkit.messageHandlers.velkora.postMessage({cmd, args}).then(
    (ok) => ({ok}), (error) => ({error: error instanceof Error ? error.message : String(error)}))
    .then((answer) => window.__answers.push({tag, at: performance.timeOrigin + performance.now(), ...answer}));
};
"""
CLOSED = object()  # the inspector closed a new connection before anything was sent


class PageInspector:
    def __init__(self, port):
        self.port = port

    def pages(self):
        """Page address → WebSocket path of its target."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/", timeout=10) as index:
            text = index.read().decode()
        return {html.unescape(url): path for url, path in TARGET.findall(text)}

    def page(self, label, timeout=60.0):
        """The target path of the page of window `label` (velkora://app/<label>/…), once it is there."""
        def find():
            try:
                found = [path for url, path in self.pages().items() if url.startswith(f"velkora://app/{label}/")]
            except OSError:
                return None
            return found[0] if found else None
        return wait_until(find, f"the page of window {label!r} in the inspector", timeout)

    def evaluate(self, page, expression, timeout=120.0):
        """The value of `expression` in `page`; fails with the page's exception."""
        return asyncio.run(asyncio.wait_for(self._evaluate(page, expression), timeout))

    def install_calls(self, page):
        self.evaluate(page, CALLS + "'installed'")

    def answers(self, page):
        return self.evaluate(page, "window.__answers")

    async def _evaluate(self, page, expression):
        # The inspector sometimes closes a new connection at once while its page is busy: connect again.
        for _ in range(20):
            value = await self._evaluate_once(page, expression)
            if value is not CLOSED:
                return value
            await asyncio.sleep(0.5)
        raise AssertionError(f"the inspector of {page} kept closing its connections")

    async def _evaluate_once(self, page, expression):
        async with aiohttp.ClientSession() as session:
            async with session.ws_connect(f"ws://127.0.0.1:{self.port}{page}", max_msg_size=0) as socket:
                first = await socket.receive()
                if first.type != aiohttp.WSMsgType.TEXT:
                    return CLOSED
                created = json.loads(first.data)
                target = created["params"]["targetInfo"]["targetId"]
                inner = {"id": 1, "method": "Runtime.evaluate",
                         "params": {"expression": expression, "returnByValue": True}}
                await socket.send_str(json.dumps({"id": 1, "method": "Target.sendMessageToTarget",
                                                  "params": {"targetId": target, "message": json.dumps(inner)}}))
                while True:
                    received = await socket.receive()
                    # Sent already: trying again could run the expression twice.
                    assert received.type == aiohttp.WSMsgType.TEXT, f"the inspector of {page} closed: {received}"
                    message = json.loads(received.data)
                    if message.get("method") != "Target.dispatchMessageFromTarget":
                        continue
                    reply = json.loads(message["params"]["message"])
                    if reply.get("id") != 1:
                        continue
                    result = reply["result"]
                    if result.get("wasThrown"):
                        raise AssertionError(f"{expression[:80]!r} threw {result['result']}")
                    return result["result"].get("value")

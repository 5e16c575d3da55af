"""The WebSocket hub at /ws: pushes events to every connected client and hears their tts_done, interrupt,
speak (text to say) and tool_result (the core's answer to a tool_call).

Each client has its own outbox and writer task, so broadcasting never waits for a slow reader and
every client sees events in the order they were broadcast.
"""
import asyncio
import json
import logging
from collections.abc import Callable

from aiohttp import WSMsgType, web

log = logging.getLogger("velkora.events")


def compact_json(value) -> str:
    """JSON text without spaces, non-ASCII kept as UTF-8: how every answer and event is written."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


class EventHub:
    def __init__(self):
        self._outboxes: set[asyncio.Queue] = set()
        self._sockets: set[web.WebSocketResponse] = set()
        self._tts_done = asyncio.Event()
        self.on_interrupt: Callable[[], None] = lambda: None  # the page asked to stop speaking
        self.on_push_to_talk: Callable[[bool], None] = lambda held: None  # listen_start / listen_stop
        self.on_speak: Callable[[str], None] = lambda text: None  # the core has something to say
        self.on_tool_result: Callable[[dict], None] = lambda message: None

    @property
    def client_count(self) -> int:
        return len(self._outboxes)

    def broadcast(self, event: dict) -> None:
        """Queues `event` ({"type", and "text", "audio", "data" or "name" when given}) for every client."""
        for outbox in self._outboxes:
            outbox.put_nowait(event)

    async def play_clip(self, event: dict, timeout_seconds: float) -> bool:
        """Broadcasts a tts_audio event and waits until a client says tts_done; False when time ran out.

        Acknowledgements that arrived before this clip was sent belong to earlier clips and are dropped.
        """
        self._tts_done.clear()
        self.broadcast(event)
        try:
            await asyncio.wait_for(self._tts_done.wait(), timeout_seconds)
            return True
        except asyncio.TimeoutError:
            return False

    async def handle(self, request: web.Request) -> web.WebSocketResponse:
        socket = web.WebSocketResponse()
        await socket.prepare(request)
        outbox: asyncio.Queue = asyncio.Queue()
        writer = asyncio.create_task(self._write(socket, outbox))
        self._outboxes.add(outbox)
        self._sockets.add(socket)
        log.info("WebSocket client connected (%d connected)", self.client_count)
        try:
            async for message in socket:
                if message.type == WSMsgType.TEXT:
                    self._on_text(message.data)
                # Binary frames mean nothing here; ping, pong and close are handled by aiohttp.
        finally:
            self._outboxes.discard(outbox)
            self._sockets.discard(socket)
            writer.cancel()
            log.info("WebSocket client disconnected (%d connected)", self.client_count)
        return socket

    async def close_all(self) -> None:
        """Closes every client's socket, so shutting down does not wait for them."""
        for socket in list(self._sockets):
            await socket.close()

    async def _write(self, socket: web.WebSocketResponse, outbox: asyncio.Queue) -> None:
        while True:
            event = await outbox.get()
            try:
                await socket.send_str(compact_json(event))
            except (ConnectionError, RuntimeError):  # closing or closed socket
                return  # the reader sees the close and unregisters this client

    def _on_text(self, text: str) -> None:
        try:
            message = json.loads(text)
        except ValueError:
            log.debug("Ignored a WebSocket frame that is not JSON")
            return
        kind = message.get("type") if isinstance(message, dict) else None
        if kind == "tts_done":
            self._tts_done.set()
        elif kind == "interrupt":
            self.on_interrupt()
        elif kind in ("listen_start", "listen_stop"):
            self.on_push_to_talk(kind == "listen_start")
        elif kind == "speak" and isinstance(message.get("text"), str):
            self.on_speak(message["text"])
        elif kind == "tool_result":
            self.on_tool_result(message)
        else:
            log.debug("Ignored a WebSocket message of type %r", kind)

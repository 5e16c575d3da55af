"""Limits on the connections the service serves, so that a local program cannot starve the core.

Each accepted connection has HEADER_SECONDS to send its first request's headers; a connection that
is still sending them then is closed (aiohttp itself would wait for ever). Past MAX_CONNECTIONS
open at once a new connection is closed as soon as it is accepted. The core needs few: the event
link and a handful of requests.
"""
import asyncio
import logging

from aiohttp import web

log = logging.getLogger("velkora")

MAX_CONNECTIONS = 64
HEADER_SECONDS = 5.0
_HEADERS_END = b"\r\n\r\n"
_LONGEST_HEAD = 64 * 1024  # past this aiohttp refuses the headers by itself


class ConnectionGuard:
    """A protocol factory wrapping aiohttp's: counts open connections and times their headers."""

    def __init__(self, factory, limit: int = MAX_CONNECTIONS, header_seconds: float = HEADER_SECONDS):
        self._factory = factory
        self.limit = limit
        self.header_seconds = header_seconds
        self.open = 0
        self._refusing = False  # logged once per run of refusals

    def __call__(self) -> asyncio.Protocol:
        return _GuardedProtocol(self, self._factory())

    def admit(self) -> bool:
        if self.open >= self.limit:
            if not self._refusing:
                log.warning("%d connections are open: new ones are closed until some end", self.open)
            self._refusing = True
            return False
        self._refusing = False
        self.open += 1
        return True


class _GuardedProtocol(asyncio.Protocol):
    def __init__(self, guard: ConnectionGuard, inner: asyncio.Protocol):
        self._guard = guard
        self._inner = inner
        self._admitted = False
        self._head = b""
        self._timer: asyncio.TimerHandle | None = None
        self._transport: asyncio.Transport | None = None

    def connection_made(self, transport) -> None:
        if not self._guard.admit():
            transport.abort()
            return
        self._admitted = True
        self._transport = transport
        self._timer = asyncio.get_running_loop().call_later(self._guard.header_seconds, self._too_slow)
        self._inner.connection_made(transport)

    def _too_slow(self) -> None:
        self._timer = None
        if self._transport is not None:
            self._transport.abort()  # connection_lost follows and reaches the inner protocol

    def data_received(self, data: bytes) -> None:
        if not self._admitted:
            return
        if self._timer is not None:
            self._head += data
            if _HEADERS_END in self._head or len(self._head) > _LONGEST_HEAD:
                self._timer.cancel()
                self._timer = None
                self._head = b""
        self._inner.data_received(data)

    def eof_received(self):
        return self._inner.eof_received() if self._admitted else None

    def pause_writing(self) -> None:
        if self._admitted:
            self._inner.pause_writing()

    def resume_writing(self) -> None:
        if self._admitted:
            self._inner.resume_writing()

    def connection_lost(self, exc) -> None:
        if not self._admitted:
            return
        self._admitted = False
        self._guard.open -= 1
        if self._timer is not None:
            self._timer.cancel()
            self._timer = None
        self._inner.connection_lost(exc)


class GuardedSite(web.SockSite):
    """aiohttp's site on an already claimed socket, serving through a ConnectionGuard."""

    async def start(self) -> None:
        await web.BaseSite.start(self)
        server = self._runner.server
        assert server is not None
        self._server = await asyncio.get_running_loop().create_server(
            ConnectionGuard(server), sock=self._sock, backlog=self._backlog
        )

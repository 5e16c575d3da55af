"""Refuses requests that did not come straight from the Velkora core on this machine.

Browsers put an Origin header on cross-site requests and on every WebSocket upgrade, and the core's
own client never does: a request with Origin is a web page trying to reach us. A Host other than our
own loopback address means DNS rebinding (a hostile name resolved to 127.0.0.1).
"""
import logging

from aiohttp import web

log = logging.getLogger("velkora.guard")


def refusal(headers, port: int) -> str | None:
    """Why a request with these headers is refused, or None when it may pass."""
    if "Origin" in headers:
        return "已拒绝：本服务只接受 Velkora 程序自身的请求，不接受网页发来的请求（请求带有 Origin 头）"
    if headers.get("Host", "").lower() not in (f"127.0.0.1:{port}", f"localhost:{port}"):
        return f"已拒绝：Host 必须是 127.0.0.1:{port} 或 localhost:{port}"
    return None


def local_only(port: int):
    """Middleware answering 403 to every refused request, WebSocket upgrades included."""

    @web.middleware
    async def guard(request: web.Request, handler):
        reason = refusal(request.headers, port)
        if reason:
            log.warning("Refused %s %s: %s", request.method, request.path, reason)
            return web.Response(status=403, text=reason)
        return await handler(request)

    return guard

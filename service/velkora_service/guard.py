"""Refuses requests that did not come straight from the Velkora core on this machine.

Browsers put an Origin header on cross-site requests and on every WebSocket upgrade, and the core's
own client never does: a request with Origin is a web page trying to reach us. A Host other than our
own loopback address means DNS rebinding (a hostile name resolved to 127.0.0.1). Any local program
can still connect, so the core also hands us a private token at start (VELKORA_SERVICE_TOKEN) and
sends it as "Authorization: Bearer <token>" on every request and WebSocket upgrade.
"""
import hmac
import logging

from aiohttp import web

log = logging.getLogger("velkora.guard")

NO_TOKEN = "已拒绝：请求没有带上 Velkora 程序交给本服务的令牌"


def refusal(headers, port: int) -> str | None:
    """Why a request with these headers is refused, or None when it may pass."""
    if "Origin" in headers:
        return "已拒绝：本服务只接受 Velkora 程序自身的请求，不接受网页发来的请求（请求带有 Origin 头）"
    if headers.get("Host", "").lower() not in (f"127.0.0.1:{port}", f"localhost:{port}"):
        return f"已拒绝：Host 必须是 127.0.0.1:{port} 或 localhost:{port}"
    return None


def has_token(headers, token: str) -> bool:
    """Whether the Authorization header carries exactly `token`, compared in constant time."""
    given = headers.get("Authorization", "")
    expected = f"Bearer {token}"
    return hmac.compare_digest(given.encode("utf-8", "replace"), expected.encode())


def local_only(port: int, token: str | None):
    """Middleware answering 403 to pages and foreign hosts and, when we have a token, 401 to every
    request without it, WebSocket upgrades included."""

    @web.middleware
    async def guard(request: web.Request, handler):
        reason = refusal(request.headers, port)
        if reason:
            log.warning("Refused %s %s: %s", request.method, request.path, reason)
            return web.Response(status=403, text=reason)
        if token is not None and not has_token(request.headers, token):
            log.warning("Refused %s %s: no valid token", request.method, request.path)
            return web.Response(status=401, text=NO_TOKEN)
        return await handler(request)

    return guard

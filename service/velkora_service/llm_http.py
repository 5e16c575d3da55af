"""One JSON request to a language-model service, with every way it can fail turned into a short
message that tells the user what to do. The core shows our error body to the user as it stands."""
import asyncio
import errno
import json
import socket
from contextlib import asynccontextmanager

import aiohttp
from yarl import URL

BAD_GATEWAY = 502
GATEWAY_TIMEOUT = 504
BAD_REQUEST = 400
DETAIL_LIMIT = 200  # characters of the service's own error text worth passing on


class UpstreamError(Exception):
    """The model service could not give a reply: `status` is ours to answer with, `text` for the user,
    `kind` one word for what went wrong, so a page can say it in its own language."""

    def __init__(self, status: int, text: str, kind: str = "refused"):
        super().__init__(text)
        self.status = status
        self.text = text
        self.kind = kind


def shown_address(url: str) -> str:
    """The address without user info or query, which is where a secret could hide."""
    return str(URL(url).with_user(None).with_query(None))


def _connect_reason(error: aiohttp.ClientConnectorError) -> str:
    if isinstance(error, aiohttp.ClientConnectorCertificateError):
        return "证书验证失败，请确认地址是否正确"
    if isinstance(error, aiohttp.ClientSSLError):
        return "TLS 握手失败，请确认地址是 http 还是 https"
    cause = error.os_error
    if isinstance(cause, socket.gaierror):
        return f"找不到主机 {error.host}，请检查地址拼写和网络"
    if cause.errno == errno.ECONNREFUSED:
        return "连接被拒绝，服务没有启动或端口不对"
    if cause.errno in (errno.ENETUNREACH, errno.EHOSTUNREACH, errno.ETIMEDOUT):
        return "网络不通，请检查网络连接"
    return cause.strerror or str(cause)


def _error_detail(raw: bytes) -> str:
    """The service's own error text: OpenAI's {"error": {"message"}}, Ollama's {"error"}, or plain text."""
    try:
        body = json.loads(raw)
    except ValueError:
        text = raw.decode(errors="replace")
    else:
        error = body.get("error") if isinstance(body, dict) else None
        if isinstance(error, dict):
            error = error.get("message")
        text = error if isinstance(error, str) else ""
    text = " ".join(text.split())
    if text.lstrip().startswith("<"):  # an HTML error page says nothing useful in a speech bubble
        return ""
    return text[:DETAIL_LIMIT] + ("…" if len(text) > DETAIL_LIMIT else "")


def status_kind(status: int, raw_body: bytes) -> str:
    """What a refusal means: "key_refused", "model_unknown", "not_found", "rate_limited",
    "server_error" or "refused"."""
    if status in (401, 403):
        return "key_refused"
    detail = _error_detail(raw_body).lower()
    if status == 404:
        return "model_unknown" if "model" in detail else "not_found"
    if status == 400 and "model" in detail and ("not" in detail or "unknown" in detail or "exist" in detail):
        return "model_unknown"
    if status == 429:
        return "rate_limited"
    return "server_error" if status >= 500 else "refused"


def status_message(status: int, raw_body: bytes) -> str:
    detail = _error_detail(raw_body)
    said = f"（{detail}）" if detail else ""
    if status in (401, 403):
        # The detail is left out: services echo part of a rejected key in it.
        return f"AI 服务返回错误 {status}：API key 无效、已过期或没有权限，请在设置中检查 API key"
    if status == 404:
        return (
            f"AI 服务返回错误 404{said}：找不到接口或模型，请检查服务地址"
            "（例如 https://api.openai.com/v1 或 http://localhost:11434）和模型名称"
        )
    if status == 429:
        return f"AI 服务返回错误 429{said}：请求太频繁或额度已用完，请稍后再试"
    if 400 <= status < 500:
        return f"AI 服务拒绝了请求，错误 {status}{said}：请检查模型名称和 AI 设置"
    if status >= 500:
        return f"AI 服务内部出错，错误 {status}{said}：请稍后再试"
    return f"AI 服务返回了意外的状态 {status}{said}"


def malformed(missing: str, expected: str) -> UpstreamError:
    return UpstreamError(
        BAD_GATEWAY, f"AI 服务的回答格式不正确（缺少 {missing}）：请确认服务地址指向{expected}的接口", "bad_answer"
    )


@asynccontextmanager
async def upstream(
    session: aiohttp.ClientSession, url: str, headers: dict, timeout_seconds: float, method: str = "POST", **payload
):
    """The 2xx response to `method` (`payload`: json= or data=), read inside the block; any failure,
    while connecting or while reading, raises UpstreamError."""
    try:
        async with session.request(
            method, url, headers=headers, timeout=aiohttp.ClientTimeout(total=timeout_seconds), **payload
        ) as response:
            if not 200 <= response.status < 300:
                raw = await response.read()
                status = response.status
                raise UpstreamError(BAD_GATEWAY, status_message(status, raw), status_kind(status, raw))
            yield response
    except asyncio.TimeoutError:  # also covers aiohttp's own ServerTimeoutError
        raise UpstreamError(
            GATEWAY_TIMEOUT, f"AI 服务超时：{timeout_seconds:g} 秒内没有回答，请稍后再试或换一个更快的模型", "timeout"
        ) from None
    except aiohttp.ClientConnectorError as error:
        raise UpstreamError(
            BAD_GATEWAY, f"无法连接到 AI 服务（{shown_address(url)}）：{_connect_reason(error)}", "unreachable"
        ) from None
    except aiohttp.InvalidURL:
        raise UpstreamError(BAD_REQUEST, "AI 服务地址无效，请在设置中检查 base_url", "bad_address") from None
    except aiohttp.ClientError as error:
        raise UpstreamError(
            BAD_GATEWAY, f"与 AI 服务的连接中断（{type(error).__name__}），请稍后再试", "unreachable"
        ) from None


def parse_json(raw: bytes) -> object:
    try:
        return json.loads(raw)
    except ValueError:
        raise UpstreamError(
            BAD_GATEWAY, "AI 服务的回答不是 JSON：请确认服务地址指向 AI 接口，而不是网页", "bad_answer"
        ) from None


async def post_json(
    session: aiohttp.ClientSession, url: str, body: dict | aiohttp.FormData, headers: dict, timeout_seconds: float
) -> object:
    """The parsed JSON answer of a 2xx reply; raises UpstreamError for anything else.

    A FormData body goes as multipart (file uploads), anything else as JSON."""
    payload = {"data": body} if isinstance(body, aiohttp.FormData) else {"json": body}
    async with upstream(session, url, headers, timeout_seconds, **payload) as response:
        raw = await response.read()
    return parse_json(raw)


async def request_json(
    session: aiohttp.ClientSession, method: str, url: str, body: dict | None, headers: dict, timeout_seconds: float
) -> object:
    """The parsed JSON answer of a 2xx reply to `method` (with `body` as JSON when given); raises
    UpstreamError for anything else."""
    async with upstream(session, url, headers, timeout_seconds, method=method, json=body) as response:
        raw = await response.read()
    return parse_json(raw)

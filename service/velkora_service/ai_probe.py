"""Checks AI settings before they are used: which models a server offers, and one short test chat.

Answers are always {"ok": true, ...} or {"ok": false, "kind", "detail"}: `kind` is one word the
page turns into a sentence in its own language, `detail` the service's own words for the log."""
import time

import aiohttp

from .chat import PLATFORMS, is_web_address, without_secret
from .llm_http import UpstreamError, request_json

OLLAMA_DEFAULT_ADDRESS = "http://localhost:11434"
LIST_TIMEOUT_SECONDS = 5.0
REQUEST_FIELDS = ("platform", "base_url", "api_key")


class ProbeError(Exception):
    def __init__(self, kind: str, detail: str = ""):
        super().__init__(detail or kind)
        self.kind = kind
        self.detail = detail


def settings_of(body: object, extra: tuple[str, ...] = ()) -> dict:
    """The string fields the probe needs; a missing or empty Ollama address means the default one."""
    if not isinstance(body, dict) or not all(isinstance(body.get(name), str) for name in REQUEST_FIELDS + extra):
        raise ProbeError("bad_request", f"请求体应为 JSON 对象，包含字符串字段 {', '.join(REQUEST_FIELDS + extra)}")
    settings = {name: body[name].strip() for name in REQUEST_FIELDS + extra}
    if settings["platform"] not in PLATFORMS:
        raise ProbeError("bad_platform", settings["platform"])
    if settings["platform"] == "ollama" and not settings["base_url"]:
        settings["base_url"] = OLLAMA_DEFAULT_ADDRESS
    if not is_web_address(settings["base_url"]):
        raise ProbeError("bad_address", settings["base_url"])
    return settings


def _headers(api_key: str) -> dict:
    return {"Authorization": f"Bearer {api_key}"} if api_key else {}


def _names(answer: object, list_field: str, name_field: str) -> list[str]:
    entries = answer.get(list_field) if isinstance(answer, dict) else None
    if not isinstance(entries, list):
        raise ProbeError("no_list", f"回答中没有 {list_field} 列表")
    names = (entry.get(name_field) for entry in entries if isinstance(entry, dict))
    return sorted({name for name in names if isinstance(name, str) and name})


async def list_models(session: aiohttp.ClientSession, body: object) -> dict:
    """Ollama's installed models (GET /api/tags) or an OpenAI-compatible server's (GET /models)."""
    settings = settings_of(body)
    base = settings["base_url"].rstrip("/")
    ollama = settings["platform"] == "ollama"
    url = base + ("/api/tags" if ollama else "/models")
    try:
        answer = await request_json(session, "GET", url, None, _headers(settings["api_key"]), LIST_TIMEOUT_SECONDS)
    except UpstreamError as error:
        # A server without a list is still usable: the user types the model's name.
        kind = "no_list" if error.kind in ("not_found", "model_unknown") else error.kind
        raise ProbeError(kind, without_secret(error.text, settings["api_key"])) from None
    names = _names(answer, "models", "name") if ollama else _names(answer, "data", "id")
    return {"ok": True, "models": names, "base_url": settings["base_url"]}


async def test_chat(session: aiohttp.ClientSession, body: object, timeout_seconds: float) -> dict:
    """One short exchange with the given settings, kept out of the conversation's history."""
    settings = settings_of(body, ("model", "message"))
    if not settings["model"]:
        raise ProbeError("no_model")
    started = time.monotonic()
    try:
        reply = await PLATFORMS[settings["platform"]](
            session,
            settings["base_url"],
            settings["model"],
            settings["api_key"],
            [{"role": "user", "content": settings["message"] or "Hello"}],
            timeout_seconds,
        )
    except UpstreamError as error:
        raise ProbeError(error.kind, without_secret(error.text, settings["api_key"])) from None
    return {"ok": True, "reply": reply, "seconds": round(time.monotonic() - started, 2)}


def failure(error: ProbeError) -> dict:
    return {"ok": False, "kind": error.kind, "detail": error.detail}

"""A chat reply as it is written: OpenAI-compatible `stream: true` (server-sent events, the text in
choices[0].delta.content) and Ollama's streaming (one JSON object a line, the text in message.content).
A service that answers in one piece anyway (a JSON body) is read as such."""
from collections.abc import AsyncIterator

import aiohttp

from . import llm_ollama, llm_openai
from .llm_http import BAD_GATEWAY, UpstreamError, malformed, parse_json, upstream


class _Done(Exception):
    """The stream says it is complete."""


def _openai_piece(line: bytes) -> str:
    if not line.startswith(b"data:"):
        return ""  # blank separators, comments, event names
    data = line[5:].strip()
    if data == b"[DONE]":
        raise _Done
    event = parse_json(data)
    _raise_error_in(event)
    try:
        choice = event["choices"][0]
    except (KeyError, IndexError, TypeError):
        raise malformed("choices[0].delta", " OpenAI 兼容") from None
    content = (choice.get("delta") or {}).get("content") if isinstance(choice, dict) else None
    return content if isinstance(content, str) else ""


def _ollama_piece(line: bytes) -> str:
    event = parse_json(line)
    _raise_error_in(event)
    try:
        content = event["message"]["content"]
    except (KeyError, TypeError):
        content = None
    if event.get("done"):
        if isinstance(content, str) and content:
            return content
        raise _Done
    if not isinstance(content, str):
        raise malformed("message.content", " Ollama")
    return content


def _raise_error_in(event: object) -> None:
    error = event.get("error") if isinstance(event, dict) else None
    if error:
        message = error.get("message") if isinstance(error, dict) else error
        raise UpstreamError(BAD_GATEWAY, f"AI 服务在回答途中出错（{str(message)[:200]}）：请稍后再试")


async def stream_reply(
    session: aiohttp.ClientSession, platform: str, base_url: str, model: str, headers: dict, messages: list[dict],
    timeout_seconds: float,
) -> AsyncIterator[str]:
    """The reply's text piece by piece; raises UpstreamError, also after some pieces have come."""
    if platform == "openai":
        url, piece_of, whole_of = llm_openai.endpoint(base_url), _openai_piece, llm_openai.reply_of
    else:
        url, piece_of, whole_of = llm_ollama.endpoint(base_url), _ollama_piece, llm_ollama.reply_of
    body = {"model": model, "messages": messages, "stream": True}
    async with upstream(session, url, headers, timeout_seconds, json=body) as response:
        if platform == "openai" and response.content_type == "application/json":
            yield whole_of(parse_json(await response.read()))
            return
        async for line in response.content:
            line = line.strip()
            if not line:
                continue
            try:
                piece = piece_of(line)
            except _Done:
                return
            if piece:
                yield piece

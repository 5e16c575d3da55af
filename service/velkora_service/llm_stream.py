"""A chat reply as it is written: OpenAI-compatible `stream: true` (server-sent events, the text in
choices[0].delta.content) and Ollama's streaming (one JSON object a line, the text in message.content).
A service that answers in one piece anyway (a JSON body) is read as such.

When tools are offered, the calls the model makes are gathered in a ToolCalls: OpenAI writes each
call in pieces (delta.tool_calls, by index: its id and name once, its JSON arguments a fragment at a
time), Ollama writes whole calls (message.tool_calls, arguments as an object)."""
from collections.abc import AsyncIterator

import aiohttp

from . import llm_ollama, llm_openai
from .assistant_tools import ToolCall, read_arguments
from .llm_http import BAD_GATEWAY, UpstreamError, malformed, parse_json, upstream


class ToolCalls:
    """The tool calls of one answer, gathered while it streams."""

    def __init__(self):
        self._parts: dict[int, dict] = {}

    def add_openai(self, pieces: object) -> None:
        for n, piece in enumerate(pieces if isinstance(pieces, list) else []):
            if not isinstance(piece, dict):
                continue
            index = piece.get("index") if isinstance(piece.get("index"), int) else n
            part = self._parts.setdefault(index, {"id": "", "name": "", "arguments": ""})
            function = piece.get("function") if isinstance(piece.get("function"), dict) else {}
            for key, value in (("id", piece.get("id")), ("name", function.get("name"))):
                if isinstance(value, str) and value:
                    part[key] = value
            arguments = function.get("arguments")
            if isinstance(arguments, str):
                part["arguments"] += arguments
            elif isinstance(arguments, dict):
                part["arguments"] = arguments

    def add_whole(self, calls: object) -> None:
        """Complete calls: Ollama's, or OpenAI's message.tool_calls of an answer in one piece."""
        for call in calls if isinstance(calls, list) else []:
            function = call.get("function") if isinstance(call, dict) else None
            if isinstance(function, dict):
                self._parts[len(self._parts)] = {
                    "id": call.get("id") if isinstance(call.get("id"), str) else "",
                    "name": function.get("name") if isinstance(function.get("name"), str) else "",
                    "arguments": function.get("arguments", {}),
                }

    def calls(self) -> list[ToolCall]:
        return [ToolCall(part["id"] or f"call_{index}", part["name"], read_arguments(part["arguments"]))
                for index, part in sorted(self._parts.items())]


class _Done(Exception):
    """The stream says it is complete."""


def _openai_piece(line: bytes, calls: ToolCalls) -> str:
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
    delta = (choice.get("delta") or {}) if isinstance(choice, dict) else {}
    if not isinstance(delta, dict):
        return ""
    if "tool_calls" in delta:
        calls.add_openai(delta["tool_calls"])
    content = delta.get("content")
    return content if isinstance(content, str) else ""


def _ollama_piece(line: bytes, calls: ToolCalls) -> str:
    event = parse_json(line)
    _raise_error_in(event)
    message = event.get("message") if isinstance(event, dict) else None
    if isinstance(message, dict) and "tool_calls" in message:
        calls.add_whole(message["tool_calls"])
    content = message.get("content", "" if "tool_calls" in message else None) if isinstance(message, dict) else None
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


def _whole_calls(platform: str, answer: object) -> object:
    try:
        message = answer["choices"][0]["message"] if platform == "openai" else answer["message"]
        return message.get("tool_calls")
    except (KeyError, IndexError, TypeError, AttributeError):
        return None


async def stream_reply(
    session: aiohttp.ClientSession, platform: str, base_url: str, model: str, headers: dict, messages: list[dict],
    timeout_seconds: float, tools: list[dict] | None = None, calls: ToolCalls | None = None,
) -> AsyncIterator[str]:
    """The reply's text piece by piece; raises UpstreamError, also after some pieces have come. With
    `tools` offered, the calls the model makes go to `calls`."""
    calls = calls if calls is not None else ToolCalls()
    if platform == "openai":
        url, piece_of, whole_of = llm_openai.endpoint(base_url), _openai_piece, llm_openai.reply_of
    else:
        url, piece_of, whole_of = llm_ollama.endpoint(base_url), _ollama_piece, llm_ollama.reply_of
    body = {"model": model, "messages": messages, "stream": True}
    if tools:
        body["tools"] = tools
    async with upstream(session, url, headers, timeout_seconds, json=body) as response:
        if platform == "openai" and response.content_type == "application/json":
            answer = parse_json(await response.read())
            calls.add_whole(_whole_calls(platform, answer))
            if calls.calls():
                content = answer["choices"][0]["message"].get("content")
                yield content if isinstance(content, str) else ""
            else:
                yield whole_of(answer)
            return
        async for line in response.content:
            line = line.strip()
            if not line:
                continue
            try:
                piece = piece_of(line, calls)
            except _Done:
                return
            if piece:
                yield piece

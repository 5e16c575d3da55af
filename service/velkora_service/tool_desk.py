"""Runs the model's tool calls by asking the core over the event link: a "tool_call" message to
every connected client (the core is one), answered by a "tool_result" with the same id. What comes
back, result or error, is handed to the model as JSON text it can read."""
import asyncio
import itertools
import logging

from .assistant_tools import TOOL_NAMES, ToolCall
from .events import EventHub, compact_json

log = logging.getLogger("velkora.tools")

ANSWER_TIMEOUT_SECONDS = 10.0


def _error(text: str) -> str:
    return compact_json({"error": text})


class ToolDesk:
    def __init__(self, hub: EventHub, timeout_seconds: float = ANSWER_TIMEOUT_SECONDS):
        self._hub = hub
        self._timeout = timeout_seconds
        self._waiting: dict[str, asyncio.Future] = {}
        self._ids = itertools.count(1)
        hub.on_tool_result = self._on_result

    async def run(self, call: ToolCall) -> str:
        """The result for the model: {"ok": ...} or {"error": "..."} as JSON text; never raises."""
        if call.name not in TOOL_NAMES:
            return _error(f"没有名为 {call.name[:100]} 的工具；可用的工具：{', '.join(sorted(TOOL_NAMES))}")
        if not isinstance(call.arguments, dict):
            return _error("工具参数应为 JSON 对象")
        if self._hub.client_count == 0:
            return _error("Velkora 主程序没有连接，暂时无法使用工具")
        request_id = f"t{next(self._ids)}"
        answer = asyncio.get_running_loop().create_future()
        self._waiting[request_id] = answer
        try:
            self._hub.broadcast({"type": "tool_call", "id": request_id, "name": call.name, "args": call.arguments})
            message = await asyncio.wait_for(answer, self._timeout)
        except asyncio.TimeoutError:
            log.warning("Tool %s got no answer within %g s", call.name, self._timeout)
            return _error("Velkora 主程序没有回答这个工具调用")
        finally:
            self._waiting.pop(request_id, None)
        if "error" in message:
            log.info("Tool %s refused: %s", call.name, str(message["error"])[:200])
            return _error(str(message["error"]))
        return compact_json({"ok": message.get("ok")})

    def _on_result(self, message: dict) -> None:
        answer = self._waiting.get(message.get("id")) if isinstance(message.get("id"), str) else None
        if answer is not None and not answer.done():
            answer.set_result(message)

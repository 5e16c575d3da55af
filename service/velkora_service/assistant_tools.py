"""The tools the model may call to act on the user's notes and reminders, described in the
platforms' own format (OpenAI-compatible `tools`, which Ollama reads too), and the messages that
carry a round of calls and their results back to the model. The core does the work (tool_desk.py)."""
import json
from dataclasses import dataclass
from datetime import datetime

MAX_TOOL_ROUNDS = 3  # model answers that may call tools per message; the next one must be text


def _function(name: str, description: str, properties: dict, required: list[str]) -> dict:
    return {"type": "function", "function": {
        "name": name, "description": description,
        "parameters": {"type": "object", "properties": properties, "required": required},
    }}


TOOLS = [
    _function("create_note", "Create a new sticky note for the user.", {
        "title": {"type": "string", "description": "Short title of the note"},
        "content": {"type": "string", "description": "The note's text"},
    }, ["title", "content"]),
    _function("append_to_note", "Add text to the end of an existing note (found with search_notes).", {
        "note_id": {"type": "integer"},
        "text": {"type": "string"},
    }, ["note_id", "text"]),
    _function("search_notes", "Find the user's notes whose title or text contains the query.", {
        "query": {"type": "string"},
    }, ["query"]),
    _function("set_reminder", "Remind the user of something at a given time.", {
        "when": {"type": "string", "description": "ISO 8601 local time, e.g. 2025-06-01T18:00:00"},
        "text": {"type": "string", "description": "What to remind the user of"},
    }, ["when", "text"]),
    _function("list_reminders", "List the reminders that have not fired yet.", {}, []),
    _function("cancel_reminder", "Cancel a reminder that has not fired yet.", {
        "reminder_id": {"type": "integer"},
    }, ["reminder_id"]),
]
TOOL_NAMES = frozenset(tool["function"]["name"] for tool in TOOLS)


def tools_prompt(now: datetime) -> str:
    """What the model must know to use the tools: above all the local date, time and zone."""
    local = now.astimezone()
    zone = local.tzname() or ""
    return (
        f"现在的本地时间是 {local.strftime('%Y-%m-%d %H:%M')}（{local.strftime('%A')}），"
        f"时区 {zone}（UTC{local.strftime('%z')[:3]}:{local.strftime('%z')[3:]}）。"
        "用户请你记笔记、查笔记或设置提醒时，使用提供的工具；提醒时间用本地时间的 ISO 8601 格式。"
        "工具返回错误时，用一句话告诉用户哪里不行。不要删除或改写用户的笔记。"
    )


@dataclass(frozen=True)
class ToolCall:
    id: str
    name: str
    arguments: dict | str  # a string when the model wrote something that is not a JSON object


def read_arguments(raw: object) -> dict | str:
    """The arguments as an object: OpenAI sends JSON text, Ollama an object."""
    if isinstance(raw, dict):
        return raw
    if isinstance(raw, str):
        try:
            value = json.loads(raw) if raw.strip() else {}
        except ValueError:
            return raw
        return value if isinstance(value, dict) else raw
    return str(raw)


def round_messages(platform: str, text: str, calls: list[ToolCall], results: list[str]) -> list[dict]:
    """The model's own turn with its calls, then one message per result, in the platform's format."""
    if platform == "openai":
        turn = {"role": "assistant", "content": text or None, "tool_calls": [
            {"id": call.id, "type": "function", "function": {
                "name": call.name,
                "arguments": call.arguments if isinstance(call.arguments, str)
                else json.dumps(call.arguments, ensure_ascii=False)}}
            for call in calls]}
        answers = [{"role": "tool", "tool_call_id": call.id, "content": result}
                   for call, result in zip(calls, results)]
    else:
        turn = {"role": "assistant", "content": text, "tool_calls": [
            {"function": {"name": call.name, "arguments": call.arguments if isinstance(call.arguments, dict) else {}}}
            for call in calls]}
        answers = [{"role": "tool", "tool_name": call.name, "content": result}
                   for call, result in zip(calls, results)]
    return [turn, *answers]

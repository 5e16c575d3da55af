"""Tool calls: the model's calls go to the core as tool_call messages on /ws, the core's tool_result
goes back to the model, and the model's next answer is the reply. The test plays the core."""
import asyncio
import json

import aiohttp
import pytest

from fake_model import OPENAI_PATH
from payloads import chat_body

PLATFORMS = ["openai", "ollama"]


async def play_core(socket, answers: dict, seen: list) -> None:
    """Answers each tool_call with answers[name] ({"ok": ...} or {"error": ...}); keeps the calls in `seen`."""
    async for message in socket:
        event = json.loads(message.data)
        if event["type"] == "tool_call":
            seen.append(event)
            await socket.send_str(json.dumps({"type": "tool_result", "id": event["id"], **answers[event["name"]]}))


def chat_with_core(service, model, platform: str, message: str, answers: dict) -> tuple[int, str, list]:
    """Posts /chat while a client plays the core; (status, body, the tool calls it got)."""
    async def scenario():
        seen = []
        async with aiohttp.ClientSession() as session:
            socket = await session.ws_connect(f"http://127.0.0.1:{service.port}/ws")
            core = asyncio.create_task(play_core(socket, answers, seen))
            status, text = await asyncio.to_thread(service.post, "/chat", chat_body(model, platform, message))
            core.cancel()
            await socket.close()
        return status, text, seen
    return asyncio.run(scenario())


def tool_messages(body: dict) -> list[dict]:
    return [message for message in body["messages"] if message["role"] == "tool"]


@pytest.mark.parametrize("platform", PLATFORMS)
def test_a_tool_call_runs_in_the_core_and_the_model_answers_with_its_result(start_service, fake_model, platform):
    service = start_service()
    fake_model.call_tools_with([("create_note", {"title": "Lin 推荐的书", "content": "《三体》"})])
    fake_model.answer_with(reply="记好了。")
    status, text, seen = chat_with_core(service, fake_model, platform, "记一下 Lin 推荐的书：《三体》",
                                        {"create_note": {"ok": {"note_id": 7}}})
    assert (status, json.loads(text)) == (200, {"reply": "记好了。"})
    assert [(call["name"], call["args"]) for call in seen] == [
        ("create_note", {"title": "Lin 推荐的书", "content": "《三体》"})]

    first, second = fake_model.received
    offered = {tool["function"]["name"] for tool in first.body["tools"]}
    assert offered == {"create_note", "append_to_note", "search_notes", "set_reminder", "list_reminders",
                       "cancel_reminder"}
    assert "时区" in first.body["messages"][0]["content"]
    turn = second.body["messages"][-2]
    assert turn["role"] == "assistant" and turn["tool_calls"][0]["function"]["name"] == "create_note"
    (result,) = tool_messages(second.body)
    assert json.loads(result["content"]) == {"ok": {"note_id": 7}}
    if platform == "openai":
        assert result["tool_call_id"] == turn["tool_calls"][0]["id"] == "call_0"
        assert json.loads(turn["tool_calls"][0]["function"]["arguments"])["title"] == "Lin 推荐的书"


@pytest.mark.parametrize(("call", "core_answer", "model_reads"), [
    (("set_reminder", {"when": "2001-01-01T09:00", "text": "x"}), {"error": "提醒时间已经过去"}, "提醒时间已经过去"),
    (("delete_note", {"note_id": 1}), None, "没有名为 delete_note 的工具"),
    (("create_note", "{not json"), None, "工具参数应为 JSON 对象"),
])
def test_refused_calls_are_told_to_the_model_and_the_user_gets_its_reply(start_service, fake_model, call,
                                                                         core_answer, model_reads):
    service = start_service()
    fake_model.call_tools_with([call])
    fake_model.answer_with(reply="抱歉，没办成。")
    status, text, seen = chat_with_core(service, fake_model, "openai", "帮我弄一下", {call[0]: core_answer})
    assert (status, json.loads(text)) == (200, {"reply": "抱歉，没办成。"})
    assert len(seen) == (1 if core_answer else 0)  # the service refuses what no core should see
    (result,) = tool_messages(fake_model.received[-1].body)
    assert model_reads in json.loads(result["content"])["error"]


def test_rounds_end_after_three_and_the_last_answer_offers_no_tools(start_service, fake_model):
    service = start_service()
    fake_model.call_tools_with(*[[("list_reminders", {})]] * 5)
    fake_model.answer_with(reply="没有提醒。")
    status, text, seen = chat_with_core(service, fake_model, "ollama", "我有什么提醒？",
                                        {"list_reminders": {"ok": {"reminders": []}}})
    assert (status, json.loads(text)) == (200, {"reply": "没有提醒。"})
    assert len(seen) == 3
    assert ["tools" in request.body for request in fake_model.received] == [True, True, True, False]


def test_without_the_core_the_model_hears_that_tools_are_unavailable(start_service, fake_model):
    service = start_service()
    fake_model.call_tools_with([("search_notes", {"query": "书"})])
    status, _ = service.post("/chat", chat_body(fake_model, "openai", "找一下书"))
    assert status == 200
    (result,) = tool_messages(fake_model.received[-1].body)
    assert "没有连接" in json.loads(result["content"])["error"]


@pytest.mark.parametrize("platform", PLATFORMS)
def test_a_server_refusing_tools_is_asked_again_without_them_and_not_offered_them_again(
        start_service, fake_model, platform):
    service = start_service()
    fake_model.call_tools_with(refuse=True)
    fake_model.answer_with(reply="你好。")
    for _ in range(2):
        status, text = service.post("/chat", chat_body(fake_model, platform, "你好"))
        assert (status, json.loads(text)) == (200, {"reply": "你好。"})
    assert ["tools" in request.body for request in fake_model.received] == [True, False, False]
    assert "refused a request with tools" in service.log()


def test_a_failure_without_tools_too_is_reported_as_it_is(start_service, fake_model):
    service = start_service()
    fake_model.answer_with(status=500, body=b'{"error": "overloaded"}')
    status, text = service.post("/chat", chat_body(fake_model, "openai", "你好"))
    assert status == 502 and "overloaded" in text
    assert [request.path for request in fake_model.received] == [OPENAI_PATH, OPENAI_PATH]

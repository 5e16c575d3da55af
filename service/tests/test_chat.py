import json
import sqlite3
from contextlib import closing

import pytest

from fake_model import OLLAMA_PATH, OPENAI_PATH
from payloads import API_KEY, SYSTEM_PROMPT, chat_body
from service_process import free_port, wait_for
from velkora_service.conversation_summary import SECTION_START as SUMMARY_START

PLATFORMS = ["openai", "ollama"]


def conversation(body: dict) -> list[dict]:
    """The messages after the system prompt, which must start with the user's own prompt."""
    system, *rest = body["messages"]
    assert system["role"] == "system" and system["content"].startswith(SYSTEM_PROMPT), system
    return rest


def user(text: str) -> dict:
    return {"role": "user", "content": text}


def assistant(text: str) -> dict:
    return {"role": "assistant", "content": text}


def chat(service, model, platform: str, message: str, **overrides) -> tuple[int, str]:
    return service.post("/chat", chat_body(model, platform, message, **overrides))


@pytest.mark.parametrize("platform", PLATFORMS)
def test_sends_system_prompt_history_and_message_in_the_platform_format(start_service, fake_model, platform):
    service = start_service()
    fake_model.answer_with(reply="你好呀！")
    status, text = chat(service, fake_model, platform, "你好")
    assert (status, json.loads(text)) == (200, {"reply": "你好呀！"})
    fake_model.answer_with(reply="我叫小薇。")
    # A trailing slash on the address is the user's habit, not a different endpoint.
    status, text = chat(service, fake_model, platform, "你叫什么？", base_url=fake_model.base_url(platform) + "/")
    assert (status, json.loads(text)) == (200, {"reply": "我叫小薇。"})

    first, second = fake_model.received
    assert first.path == second.path == (OPENAI_PATH if platform == "openai" else OLLAMA_PATH)
    assert second.body["model"] == "fake-model"
    assert conversation(second.body) == [user("你好"), assistant("你好呀！"), user("你叫什么？")]
    assert second.body["stream"] is True
    if platform == "openai":
        assert second.headers["Authorization"] == f"Bearer {API_KEY}"


def exchanges(n: int) -> list[dict]:
    return [user(f"问题{n}"), assistant(f"回答{n}。")]


def test_older_turns_are_folded_into_a_summary_sent_with_the_recent_ones(start_service, fake_model, bin_dir):
    """Window 20 messages; once 8 more have left it they are summarised and deleted, not before."""
    service = start_service()
    fake_model.answer_background_with(summary="用户问过问题1到问题4。")
    for n in range(1, 14):
        fake_model.answer_with(reply=f"回答{n}。")
        assert chat(service, fake_model, "ollama", f"问题{n}")[0] == 200
    # 26 messages: 6 outside the window are still sent as they are, none folded yet.
    assert conversation(fake_model.received[-1].body)[:2] == exchanges(1)
    fake_model.answer_with(reply="回答14。")
    assert chat(service, fake_model, "ollama", "问题14")[0] == 200
    wait_for(lambda: fake_model.summaries, "a summary request")
    folded = fake_model.summaries[0].body["messages"][1]["content"]
    assert all(f"问题{n}" in folded for n in range(1, 5)) and "问题5" not in folded
    db_path = bin_dir / "chat_history.db"
    wait_for(lambda: _count_messages(db_path) == 20, "the folded messages to be deleted")
    service.process.kill()  # as the core ends it: no chance to tidy up
    service.process.wait()

    restarted = start_service()
    assert chat(restarted, fake_model, "ollama", "问题15")[0] == 200
    body = fake_model.received[-1].body
    assert f"{SUMMARY_START}\n用户问过问题1到问题4。" in body["messages"][0]["content"]
    recent = [message for n in range(5, 15) for message in exchanges(n)]
    assert conversation(body) == [*recent, user("问题15")]


def _count_messages(db_path) -> int:
    with closing(sqlite3.connect(db_path)) as db:
        return db.execute("SELECT count(*) FROM messages").fetchone()[0]


def test_only_answered_messages_are_remembered(start_service, fake_model):
    service = start_service()
    fake_model.answer_with(status=500, body=b'{"error": "overloaded"}')
    assert chat(service, fake_model, "openai", "没有回答的问题")[0] == 502
    fake_model.answer_with(reply="在的。")
    assert chat(service, fake_model, "openai", "你在吗？")[0] == 200
    assert conversation(fake_model.received[-1].body) == [user("你在吗？")]


UPSTREAM_FAILURES = {
    # name: (how the fake answers, our status, what the user is told)
    "unreachable": (None, 502, "连接被拒绝"),
    "key rejected": (dict(status=401, body=json.dumps({"error": {"message": f"Incorrect API key {API_KEY}"}}).encode()),
                     502, "API key 无效"),
    "model missing": (dict(status=404, body=b'{"error": "model \\"fake-model\\" not found"}'),
                      502, "model \"fake-model\" not found"),
    "server error echoing the key": (dict(status=500, body=json.dumps({"error": f"crashed for {API_KEY}"}).encode()),
                                     502, "AI 服务内部出错，错误 500"),
    "malformed": (dict(body=b'{"unexpected": true}'), 502, "格式不正确"),
    "not json": (dict(body=b"<html>welcome</html>"), 502, "不是 JSON"),
    "too slow": (dict(delay=3), 504, "AI 服务超时：1 秒内没有回答"),
}


@pytest.mark.parametrize("platform", PLATFORMS)
@pytest.mark.parametrize("failure", UPSTREAM_FAILURES)
def test_upstream_failures_answer_non_2xx_with_advice_and_never_the_key(shared_service, fake_model, platform, failure):
    answer, expected_status, expected_text = UPSTREAM_FAILURES[failure]
    overrides = {}
    if answer is None:
        overrides["base_url"] = f"http://127.0.0.1:{free_port()}"
    else:
        fake_model.answer_with(**answer)
    status, text = chat(shared_service, fake_model, platform, "你好", **overrides)
    assert (status, expected_text in text) == (expected_status, True), text
    assert API_KEY not in text
    assert API_KEY not in shared_service.log()


@pytest.mark.parametrize(
    ("overrides", "expected_text"),
    [
        (dict(platform="claude"), "不支持的 AI 平台“claude”"),
        (dict(platform=""), "不支持的 AI 平台"),
        (dict(message="   "), "消息是空的"),
        (dict(model=""), "还没有设置模型名称"),
        (dict(base_url=""), "应以 http:// 或 https:// 开头"),
        (dict(base_url="localhost:11434"), "应以 http:// 或 https:// 开头"),
        (dict(system_prompt=None), "请求缺少字符串字段 system_prompt"),
        (dict(api_key=5), "请求缺少字符串字段 api_key"),
    ],
)
def test_refuses_unusable_requests_without_calling_the_model(shared_service, fake_model, overrides, expected_text):
    status, text = shared_service.post("/chat", {**chat_body(fake_model, "openai"), **overrides})
    assert (status, expected_text in text) == (400, True), text
    assert fake_model.received == []


@pytest.mark.parametrize("body", [b"{oops", b"[]", b'"hello"'])
def test_refuses_a_body_that_is_not_a_request(shared_service, body):
    status, text = shared_service.post("/chat", body)
    assert status == 400 and "JSON" in text


def test_mood_tags_are_neither_answered_nor_remembered(start_service, fake_model):
    service = start_service()
    fake_model.answer_with(reply="[happy]你好呀！[shy]见到你真好。")
    status, text = chat(service, fake_model, "openai", "你好")
    assert (status, json.loads(text)) == (200, {"reply": "你好呀！见到你真好。"})
    chat(service, fake_model, "openai", "再见")
    assert fake_model.received[-1].body["messages"][-2] == assistant("你好呀！见到你真好。")

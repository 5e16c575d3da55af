import asyncio
import json
from datetime import datetime, timedelta, timezone

from payloads import chat_body
from velkora_service.history_store import SCHEMA, HistoryStore
from velkora_service.sqlite_worker import SqliteWorker


def read_back(service) -> dict:
    status, text = service.request("GET", "/conversation")
    assert status == 200, text
    return json.loads(text)


def test_the_conversation_reads_back_with_times_and_clears(start_service, fake_model):
    service = start_service()
    assert read_back(service) == {"summary": "", "messages": []}
    for question, reply in [("你好", "[happy]你好呀！"), ("在吗？", "在的。")]:
        fake_model.answer_with(reply=reply)
        assert service.post("/chat", chat_body(fake_model, "openai", question))[0] == 200

    conversation = read_back(service)
    assert [(m["role"], m["content"]) for m in conversation["messages"]] == [
        ("user", "你好"), ("assistant", "你好呀！"), ("user", "在吗？"), ("assistant", "在的。"),
    ]
    for message in conversation["messages"]:
        at = datetime.fromisoformat(message["at"].replace("Z", "+00:00"))
        assert abs(datetime.now(timezone.utc) - at) < timedelta(minutes=1), message

    assert json.loads(service.request("DELETE", "/conversation")[1]) == {"deleted": 4}
    assert read_back(service) == {"summary": "", "messages": []}
    fake_model.answer_with(reply="重新开始。")
    assert service.post("/chat", chat_body(fake_model, "openai", "还记得吗？"))[0] == 200
    assert [m["content"] for m in fake_model.received[-1].body["messages"][1:]] == ["还记得吗？"]


def test_a_fold_that_finishes_after_a_clear_keeps_nothing(tmp_path):
    database = SqliteWorker(tmp_path / "history.db")
    database.open([SCHEMA])
    store = HistoryStore(database, window=2, fold_batch=2)

    async def run() -> dict:
        for n in range(3):
            await store.append_exchange(f"问题{n}", f"回答{n}")
        fold = await store.pending_fold()
        assert fold is not None
        await store.clear()
        await store.store_fold(fold, "用户问过问题0和问题1。")
        return await store.transcript()

    try:
        assert asyncio.run(run()) == {"summary": "", "messages": []}
    finally:
        database.close()

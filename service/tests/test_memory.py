"""Long-term memory: learning from exchanges, recall into the system prompt, the /memories routes."""
import json
from urllib.parse import urlencode

import pytest

from fake_model import EMBEDDING_MODEL
from payloads import chat_body
from service_process import wait_for
from velkora_service.memory_recall import SECTION_END, SECTION_START


def chat(service, model, message: str) -> None:
    status, text = service.post("/chat", chat_body(model, "openai", message))
    assert status == 200, text


def memories(service, query: str = "") -> list[dict]:
    status, text = service.request("GET", "/memories?" + urlencode({"q": query}))
    assert status == 200, text
    return json.loads(text)["items"]


def texts(service) -> list[str]:
    return sorted(item["text"] for item in memories(service))


def add(service, text: str, **fields) -> dict:
    status, answer = service.post("/memories", {"text": text, **fields})
    assert status == 201, answer
    return json.loads(answer)


def memory_section(body: dict) -> str:
    """The marked memory section of the system prompt a chat request carried ("" when absent)."""
    system = body["messages"][0]["content"]
    if SECTION_START not in system:
        return ""
    return system[system.index(SECTION_START):system.index(SECTION_END)]


def extraction(*items: dict) -> str:
    return json.dumps({"items": list(items)}, ensure_ascii=False)


class TestLearning:
    def test_learned_items_appear_and_an_update_replaces_the_old_one(self, start_service, fake_model):
        service = start_service()
        fake_model.answer_background_with(extraction=extraction(
            {"text": "用户叫小明", "kind": "fact", "importance": 4, "replaces": None},
            {"text": "用户住在北京", "kind": "fact", "importance": 3},
        ))
        chat(service, fake_model, "我叫小明，住在北京")
        wait_for(lambda: len(memories(service)) == 2, "learned items")
        assert {item["source"] for item in memories(service)} == {"learned"}
        exchange = json.loads(fake_model.extractions[0].body["messages"][1]["content"])
        assert exchange["exchange"]["user"] == "我叫小明，住在北京"

        home = next(item for item in memories(service) if item["text"] == "用户住在北京")
        fake_model.answer_background_with(extraction=extraction(
            {"text": "用户搬到了上海", "kind": "fact", "importance": 3, "replaces": home["id"]},
            {"text": "用户叫 小明。", "kind": "fact", "importance": 5},  # the same fact spelled differently
        ))
        chat(service, fake_model, "我上个月搬去上海了")
        wait_for(lambda: "用户搬到了上海" in texts(service), "the replacement")
        # The model was shown the old item (sharing no words with the message) so it could replace it.
        known = json.loads(fake_model.extractions[1].body["messages"][1]["content"])["known"]
        assert home["id"] in [item["id"] for item in known]
        assert texts(service) == ["用户叫小明", "用户搬到了上海"]
        name = next(item for item in memories(service) if item["text"] == "用户叫小明")
        assert name["importance"] == 5  # the repeat kept the higher importance

    @pytest.mark.parametrize("answer", [
        "好的，我记住了",  # not JSON
        '{"memories": []}',  # wrong shape
        extraction({"text": "用户喜欢猫", "kind": "fact"}, {"text": "", "kind": "fact"}),  # one bad item spoils all
        extraction({"text": "用户喜欢猫", "kind": "hobby"}),
        extraction({"text": "用户喜欢猫", "kind": "preference", "importance": 9}),
        extraction({"text": "用户喜欢猫", "kind": "preference", "replaces": "1"}),
    ])
    def test_a_malformed_extraction_changes_nothing_and_is_logged_once(self, start_service, fake_model, answer):
        service = start_service()
        add(service, "用户养了一只狗")
        fake_model.answer_background_with(extraction=answer)
        for message in ("你好", "今天天气不错"):
            chat(service, fake_model, message)
        wait_for(lambda: len(fake_model.extractions) == 2, "two extraction requests")
        wait_for(lambda: "Memory extraction failed" in service.log(), "the failure in the log")
        chat(service, fake_model, "再见")  # extractions run in order: once this one's reply is in, both are done
        assert texts(service) == ["用户养了一只狗"]
        assert service.log().count("Memory extraction failed") == 1

    def test_the_reply_does_not_wait_for_learning(self, start_service, fake_model):
        service = start_service()
        fake_model.answer_background_with(
            extraction=extraction({"text": "用户喜欢猫", "kind": "preference", "importance": 3}), delay=2)
        chat(service, fake_model, "我喜欢猫")
        assert memories(service) == []  # answered while the extraction is still pending
        wait_for(lambda: texts(service) == ["用户喜欢猫"], "the learned item")


class TestRecall:
    def test_an_added_item_is_recalled_for_a_related_message_until_deleted_and_survives_a_restart(
            self, start_service, fake_model):
        service = start_service()
        # More weighty items than fit, so an unrelated message leaves the low-importance one out.
        for n in range(10):
            add(service, f"第{n}条重要的事", importance=5)
        item = add(service, "用户的猫叫团子，是一只橘猫", kind="fact", importance=1)
        assert item["source"] == "user"

        chat(service, fake_model, "我家橘猫团子今天又调皮了")
        section = memory_section(fake_model.received[-1].body)
        assert "用户的猫叫团子" in section and "现在是本地时间" in section
        assert section.count("\n- ") == 8  # at most eight items
        chat(service, fake_model, "今天的晚饭吃什么")
        assert "团子" not in memory_section(fake_model.received[-1].body)

        service.stop()
        restarted = start_service()
        assert "用户的猫叫团子，是一只橘猫" in texts(restarted)
        chat(restarted, fake_model, "团子是橘猫")
        assert "团子" in memory_section(fake_model.received[-1].body)

        assert restarted.request("DELETE", f"/memories/{item['id']}")[0] == 200
        chat(restarted, fake_model, "团子是橘猫")
        assert "团子" not in memory_section(fake_model.received[-1].body)

    def test_the_switch_turns_learning_and_recall_off_and_stays_off(self, start_service, fake_model):
        service = start_service()
        add(service, "用户喜欢下雨天")
        status, text = service.request("PUT", "/memories/settings", {"enabled": False})
        assert (status, json.loads(text)["enabled"]) == (200, False)
        service.stop()
        restarted = start_service()
        assert json.loads(restarted.request("GET", "/memories/settings")[1])["enabled"] is False
        chat(restarted, fake_model, "喜欢下雨天吗")
        assert memory_section(fake_model.received[-1].body) == ""
        assert restarted.request("PUT", "/memories/settings", {"enabled": True})[0] == 200
        chat(restarted, fake_model, "喜欢下雨天吗")
        assert "用户喜欢下雨天" in memory_section(fake_model.received[-1].body)
        # Background jobs run in order: once the second exchange's extraction arrived, the first had its turn.
        wait_for(lambda: fake_model.extractions, "an extraction request")
        assert len(fake_model.extractions) == 1


class TestEmbeddings:
    def weighty_and_one_related_by_meaning(self, service) -> None:
        for n in range(10):
            add(service, f"第{n}条重要的事", importance=5)
        add(service, "用户打算领养宠物", importance=1)  # no character pair in common with the messages below

    def test_rank_by_meaning_when_switched_on(self, start_service, fake_model):
        service = start_service()
        self.weighty_and_one_related_by_meaning(service)
        settings = {"embeddings": True, "embedding_model": EMBEDDING_MODEL}
        assert service.request("PUT", "/memories/settings", settings)[0] == 200
        chat(service, fake_model, "你好")  # the items are embedded after this exchange
        wait_for(lambda: any(len(r.body["input"]) == 11 for r in fake_model.embeddings), "the items' embeddings")
        chat(service, fake_model, "我想要一只小猫")
        assert "用户打算领养宠物" in memory_section(fake_model.received[-1].body)

    def test_the_text_index_answers_when_the_platform_has_no_embeddings(self, start_service, fake_model):
        service = start_service()
        self.weighty_and_one_related_by_meaning(service)
        add(service, "用户的猫叫团子", importance=1)
        settings = {"embeddings": True, "embedding_model": "no-such-model"}
        assert service.request("PUT", "/memories/settings", settings)[0] == 200
        for _ in range(2):
            chat(service, fake_model, "小猫团子")
            section = memory_section(fake_model.received[-1].body)
            assert "用户的猫叫团子" in section and "宠物" not in section
        assert service.log().count("Recall falls back to the text index") == 1
        assert len(fake_model.embeddings) == 1  # the failed endpoint is not asked again on every chat


class TestRoutes:
    def test_add_search_edit_delete_forget_and_export(self, shared_service):
        shared_service.request("DELETE", "/memories")
        first = add(shared_service, "用户喜欢喝乌龙茶", kind="preference")
        second = add(shared_service, "下周五用户要面试", kind="plan", importance=5)
        assert (first["kind"], first["importance"], second["importance"]) == ("preference", 4, 5)
        assert shared_service.post("/memories", {"text": "用户喜欢喝 乌龙茶！"})[0] == 200  # known: not added again
        assert [item["text"] for item in memories(shared_service, "乌龙")] == ["用户喜欢喝乌龙茶"]
        assert [item["text"] for item in memories(shared_service, "100%")] == []

        status, text = shared_service.request("PUT", f"/memories/{first['id']}", {"text": "用户喜欢喝红茶"})
        assert (status, json.loads(text)["text"]) == (200, "用户喜欢喝红茶")
        status, text = shared_service.request("GET", "/memories/export")
        exported = json.loads(text)
        assert status == 200 and "exported_at" in exported
        assert sorted(item["text"] for item in exported["items"]) == ["下周五用户要面试", "用户喜欢喝红茶"]

        assert shared_service.request("DELETE", f"/memories/{second['id']}")[0] == 200
        assert texts(shared_service) == ["用户喜欢喝红茶"]
        status, text = shared_service.request("DELETE", "/memories")
        assert (status, json.loads(text), memories(shared_service)) == (200, {"deleted": 1}, [])

    @pytest.mark.parametrize(("method", "path", "body", "status", "says"), [
        ("POST", "/memories", {}, 400, "缺少 text"),
        ("POST", "/memories", {"text": "   "}, 400, "text 应为"),
        ("POST", "/memories", {"text": "x" * 501}, 400, "text 应为"),
        ("POST", "/memories", {"text": "好", "kind": "secret"}, 400, "kind 应为"),
        ("POST", "/memories", {"text": "好", "importance": 0}, 400, "importance 应为"),
        ("POST", "/memories", {"text": "好", "importance": True}, 400, "importance 应为"),
        ("POST", "/memories", {"text": "好", "source": "learned"}, 400, "未知字段 source"),
        ("POST", "/memories", ["好"], 400, "JSON 对象"),
        ("PUT", "/memories/999999", {"text": "好"}, 404, "没有编号为 999999"),
        ("PUT", "/memories/1", {}, 400, "至少要有"),
        ("DELETE", "/memories/999999", None, 404, "没有编号为 999999"),
        ("GET", "/memories?limit=0", None, 400, "limit 应为"),
        ("GET", "/memories?limit=abc", None, 400, "limit 应为"),
        ("PUT", "/memories/settings", {"enabled": "no"}, 400, "enabled 应为"),
    ])
    def test_refuses_bad_requests_saying_what_to_fix(self, shared_service, method, path, body, status, says):
        answer_status, text = shared_service.request(method, path, body)
        assert (answer_status, says in text) == (status, True), text

    def test_an_edit_to_another_items_text_is_refused(self, shared_service):
        shared_service.request("DELETE", "/memories")
        add(shared_service, "用户会弹吉他")
        other = add(shared_service, "用户会弹钢琴")
        status, text = shared_service.request("PUT", f"/memories/{other['id']}", {"text": "用户会弹吉他"})
        assert (status, "相同内容" in text) == (409, True)

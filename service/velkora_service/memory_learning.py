"""Learning: after an exchange, the model is asked which durable facts it holds (as JSON), and those
are merged with what is known. Anything but a well-formed answer changes nothing."""
import json
import logging
import re

from .llm_http import UpstreamError
from .memory_store import IMPORTANCE_RANGE, KINDS, MemoryItem, MemoryStore, NewItem
from .model_client import ModelClient, ModelLink

log = logging.getLogger("velkora.memory")

KNOWN_RELATED = 10  # known items shown to the model so it can say which one a new item updates,
KNOWN_WEIGHTY = 10  # related ones and weighty ones (a contradiction may share no words with the old item)
TEXT_LIMIT = 500

EXTRACTION_INSTRUCTIONS = """你是记忆整理器。阅读下面的一轮对话，找出值得长期记住的关于用户的信息：
事实（fact，如名字、职业、住处）、喜好（preference）、计划或事件（plan，带上日期）、与助手的关系（relationship）。
闲聊、客套、一次性的问题和助手自己说的话都不要记。
已知记忆列在 known 里；新信息更新或否定了某条已知记忆时，在 replaces 填那条的 id。
只回答一个 JSON 对象，不要别的文字：
{"items": [{"text": "用户叫小明", "kind": "fact", "importance": 3, "replaces": null}]}
importance 从 1（小事）到 5（非常重要）。没有值得记的就回答 {"items": []}。"""

_FENCE = re.compile(r"^\s*```(?:json)?\s*(.*?)\s*```\s*$", re.DOTALL)


class ExtractionError(ValueError):
    """Why an extraction answer was not used; `category` keeps repeats out of the log."""

    def __init__(self, category: str, detail: str):
        super().__init__(f"{category}: {detail}")
        self.category = category


def extraction_messages(known: list[MemoryItem], user_text: str, reply: str) -> list[dict]:
    request = {
        "known": [{"id": item.id, "text": item.text, "kind": item.kind} for item in known],
        "exchange": {"user": user_text, "assistant": reply},
    }
    return [
        {"role": "system", "content": EXTRACTION_INSTRUCTIONS},
        {"role": "user", "content": json.dumps(request, ensure_ascii=False)},
    ]


def _field_error(index: int, name: str, expected: str) -> ExtractionError:
    return ExtractionError("malformed", f"items[{index}].{name} should be {expected}")


def parse_extraction(answer: str) -> list[NewItem]:
    """The learned items of a model's answer; raises ExtractionError unless every item is well-formed."""
    fenced = _FENCE.match(answer)  # models like to wrap JSON in a code fence even when told not to
    try:
        body = json.loads(fenced.group(1) if fenced else answer)
    except ValueError as error:
        raise ExtractionError("not JSON", str(error)) from None
    items = body.get("items") if isinstance(body, dict) else None
    if not isinstance(items, list):
        raise ExtractionError("malformed", 'expected {"items": [...]}')
    learned = []
    low, high = IMPORTANCE_RANGE
    for index, entry in enumerate(items):
        if not isinstance(entry, dict):
            raise _field_error(index, "", "an object")
        text = entry.get("text")
        if not isinstance(text, str) or not text.strip() or len(text) > TEXT_LIMIT:
            raise _field_error(index, "text", f"text of 1 to {TEXT_LIMIT} characters")
        if entry.get("kind") not in KINDS:
            raise _field_error(index, "kind", " or ".join(KINDS))
        importance = entry.get("importance", 3)
        if isinstance(importance, bool) or not isinstance(importance, int) or not low <= importance <= high:
            raise _field_error(index, "importance", f"a whole number from {low} to {high}")
        replaces = entry.get("replaces")
        if replaces is not None and (isinstance(replaces, bool) or not isinstance(replaces, int)):
            raise _field_error(index, "replaces", "an id or null")
        learned.append(NewItem(text.strip(), entry["kind"], importance, "learned", replaces))
    return learned


class Learner:
    def __init__(self, store: MemoryStore, client: ModelClient):
        self._store = store
        self._client = client
        self._reported: set[str] = set()

    async def learn(self, link: ModelLink, user_text: str, reply: str) -> None:
        """Merges what the exchange teaches; a failed or malformed extraction is logged once per kind."""
        exchange = f"{user_text}\n{reply}"
        _, known = await self._store.recall_by_text(exchange, KNOWN_RELATED, KNOWN_RELATED + KNOWN_WEIGHTY)
        try:
            answer = await self._client.complete(link, extraction_messages(known, user_text, reply))
            items = parse_extraction(answer)
        except UpstreamError as error:
            return self._report("model failed", error.text)
        except ExtractionError as error:
            return self._report(error.category, str(error))
        # Only ids shown to the model may be replaced: anything else is a guess.
        shown = {item.id for item in known}
        items = [item if item.replaces in shown else NewItem(item.text, item.kind, item.importance, item.source)
                 for item in items]
        if items:
            await self._store.merge(items)
            log.info("Learned %d memory item(s)", len(items))

    def _report(self, category: str, detail: str) -> None:
        if category not in self._reported:
            self._reported.add(category)
            log.warning("Memory extraction failed, nothing learned (%s); repeats are not logged", detail)

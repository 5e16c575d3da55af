"""Recall: the memory items worth telling the model before it answers, as a marked section of the
system prompt with the current local date and time.

The items most related to the message come first (embedding similarity when that is switched on and
the platform answers, else the text index), then the most important and most recent ones.
"""
from datetime import datetime

from .embeddings import EmbeddingClient, ranked_by_similarity
from .memory_store import MemoryItem, MemoryStore
from .model_client import ModelLink

RECALL_LIMIT = 8
RELATED_SLOTS = 5  # the rest go to what matters most whatever the topic
SECTION_START = "【长期记忆】"
SECTION_END = "【长期记忆结束】"
WEEKDAYS = "一二三四五六日"
KIND_LABELS = {"fact": "事实", "preference": "喜好", "plan": "计划", "relationship": "关系"}


def memory_section(items: list[MemoryItem], now: datetime) -> str:
    when = f"{now:%Y-%m-%d %H:%M} 星期{WEEKDAYS[now.weekday()]}"
    lines = [SECTION_START, f"现在是本地时间 {when}。"]
    if items:
        lines.append("你记得关于用户的这些事（自然地用上，不要逐条复述）：")
        lines += [f"- [{KIND_LABELS[item.kind]}] {item.text}" for item in items]
    lines.append(SECTION_END)
    return "\n".join(lines)


class Recall:
    def __init__(self, store: MemoryStore, embeddings: EmbeddingClient):
        self._store = store
        self._embeddings = embeddings

    async def section(self, message: str, link: ModelLink) -> tuple[str, int]:
        """The section for `message` and how many items it holds; ("", 0) while memory is off.
        `link` is the chat's model service, asked for embeddings when they are switched on."""
        settings, items = await self._store.recall_by_text(message, RELATED_SLOTS, RECALL_LIMIT)
        if not settings.enabled:
            return "", 0
        if settings.embeddings and settings.embedding_model:
            items = await self._by_embedding(message, link, settings.embedding_model) or items
        return memory_section(items, datetime.now().astimezone()), len(items)

    async def _by_embedding(self, message: str, link: ModelLink, model: str) -> list[MemoryItem] | None:
        """None when the platform gives no embedding: the text index answers instead."""
        query = await self._embeddings.embed(link, model, [message])
        if query is None:
            return None
        ids = ranked_by_similarity(query[0], await self._store.embeddings(model), RELATED_SLOTS)
        related = await self._store.by_ids(ids)
        return related + await self._store.weighty(RECALL_LIMIT - len(related), ids)

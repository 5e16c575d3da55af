"""Folds the turns that left the history window into the running summary, through the model."""
import logging

from .history_store import Fold, HistoryStore
from .llm_http import UpstreamError
from .model_client import ModelClient, ModelLink

log = logging.getLogger("velkora.summary")

SUMMARY_LIMIT = 2000  # characters; the summary rides along with every chat
SUMMARY_INSTRUCTIONS = """你是对话摘要器。把“已有摘要”和“新的对话”合并成一段新的摘要，用第三人称、简体中文，
保留人名、事实、约定、计划和情绪变化，去掉寒暄。不超过 400 字。只回答摘要本身。"""
SECTION_START = "【较早对话的摘要】"


def summary_messages(fold: Fold) -> list[dict]:
    speakers = {"user": "用户", "assistant": "助手"}
    talk = "\n".join(f"{speakers[message['role']]}：{message['content']}" for message in fold.messages)
    return [
        {"role": "system", "content": SUMMARY_INSTRUCTIONS},
        {"role": "user", "content": f"已有摘要：\n{fold.summary or '（无）'}\n\n新的对话：\n{talk}"},
    ]


def summary_section(summary: str) -> str:
    return f"{SECTION_START}\n{summary}" if summary else ""


class Summariser:
    def __init__(self, history: HistoryStore, client: ModelClient):
        self._history = history
        self._client = client

    async def fold_if_due(self, link: ModelLink) -> None:
        """A failed fold keeps the messages; the next exchange tries again."""
        fold = await self._history.pending_fold()
        if fold is None:
            return
        try:
            summary = (await self._client.complete(link, summary_messages(fold))).strip()
        except UpstreamError as error:
            log.warning("Older talk not summarised yet (%s); it stays in the history", error.text)
            return
        if not summary:
            log.warning("Older talk not summarised yet (empty summary); it stays in the history")
            return
        await self._history.store_fold(fold, summary[:SUMMARY_LIMIT])
        log.info("Folded %d older messages into the summary", len(fold.messages))

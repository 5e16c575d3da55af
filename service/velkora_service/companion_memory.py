"""What the companion remembers beyond the recent turns: the system prompt a chat is sent with
(memory section and summary of older talk), and the learning that follows each exchange."""
import logging

from .background import Background
from .conversation_summary import Summariser, summary_section
from .embeddings import EmbeddingClient
from .history_store import HistoryStore
from .memory_learning import Learner
from .memory_recall import Recall
from .memory_store import MemoryStore
from .model_client import ModelClient, ModelLink

log = logging.getLogger("velkora.memory")

EMBEDDING_BATCH = 64
EMBEDDING_TIMEOUT_SECONDS = 20.0


class CompanionMemory:
    def __init__(self, store: MemoryStore, history: HistoryStore, client: ModelClient):
        self.store = store
        self._embeddings = EmbeddingClient(client)
        self.recall = Recall(store, self._embeddings)
        self._learner = Learner(store, client)
        self._summariser = Summariser(history, client)
        self._background = Background()

    def start(self) -> None:
        self._background.start()

    async def stop(self) -> None:
        await self._background.stop()

    async def system_prompt(self, base: str, message: str, link: ModelLink, summary: str) -> tuple[str, int]:
        """The prompt to send and how many memory items it carries."""
        memory, recalled = await self.recall.section(message, link)
        sections = [base, memory, summary_section(summary)]
        return "\n\n".join(section for section in sections if section), recalled

    def after_exchange(self, link: ModelLink, user_text: str, reply: str) -> None:
        """Queues learning and summarising; returns at once."""
        self._background.submit(lambda: self._follow_up(link, user_text, reply))

    async def _follow_up(self, link: ModelLink, user_text: str, reply: str) -> None:
        settings = await self.store.settings()
        if settings.enabled:
            await self._learner.learn(link, user_text, reply)
            if settings.embeddings and settings.embedding_model:
                await self._embed_missing(link, settings.embedding_model)
        await self._summariser.fold_if_due(link)

    async def _embed_missing(self, link: ModelLink, model: str) -> None:
        items = await self.store.without_embedding(model, EMBEDDING_BATCH)
        if not items:
            return
        vectors = await self._embeddings.embed(link, model, [item.text for item in items], EMBEDDING_TIMEOUT_SECONDS)
        if vectors:
            await self.store.store_embeddings(model, {item.id: vector for item, vector in zip(items, vectors)})

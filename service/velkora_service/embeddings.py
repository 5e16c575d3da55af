"""Embeddings from an OpenAI-compatible /embeddings endpoint, kept as unit-length float32 blobs so
that similarity is a plain dot product."""
import heapq
import logging
import math
import time
from array import array

from .llm_http import UpstreamError
from .model_client import ModelClient, ModelLink

log = logging.getLogger("velkora.memory")

RECALL_TIMEOUT_SECONDS = 3.0  # on the reply's path: a slow endpoint falls back to the text index
RETRY_AFTER_SECONDS = 600.0  # after a failure, chats do not wait on that endpoint again for a while


def endpoint(link: ModelLink) -> str:
    base = link.base_url.rstrip("/")
    # Ollama answers the OpenAI-compatible form under /v1.
    return base + ("/v1/embeddings" if link.platform == "ollama" and not base.endswith("/v1") else "/embeddings")


def unit_vector(values: list[float]) -> bytes:
    length = math.sqrt(sum(value * value for value in values)) or 1.0
    return array("f", (value / length for value in values)).tobytes()


def ranked_by_similarity(query: bytes, stored: list[tuple[int, bytes]], limit: int) -> list[int]:
    """The ids of the `limit` stored vectors closest to `query`, closest first."""
    wanted = array("f", query)
    scored = ((sum(map(float.__mul__, wanted, array("f", blob))), item_id)
              for item_id, blob in stored if len(blob) == len(query))
    return [item_id for _, item_id in heapq.nlargest(limit, scored)]


def vectors_of(answer: object, count: int) -> list[bytes] | None:
    try:
        data = sorted(answer["data"], key=lambda entry: entry["index"])
        vectors = [entry["embedding"] for entry in data]
    except (KeyError, TypeError):
        return None
    if len(vectors) != count or not all(isinstance(v, list) and v and all(
            isinstance(x, (int, float)) for x in v) for v in vectors):
        return None
    return [unit_vector([float(x) for x in vector]) for vector in vectors]


class EmbeddingClient:
    def __init__(self, client: ModelClient):
        self._client = client
        self._reported: set[str] = set()
        self._failed_at: dict[tuple[str, str], float] = {}

    async def embed(self, link: ModelLink, model: str, texts: list[str],
                    timeout_seconds: float = RECALL_TIMEOUT_SECONDS) -> list[bytes] | None:
        """One unit vector per text, or None (logged once per reason) when the platform gives none."""
        key = (endpoint(link), model)
        if time.monotonic() - self._failed_at.get(key, -RETRY_AFTER_SECONDS) < RETRY_AFTER_SECONDS:
            return None
        try:
            answer = await self._client.post(endpoint(link), {"model": model, "input": texts}, link, timeout_seconds)
        except UpstreamError as error:
            return self._failed(key, f"embeddings unavailable at {endpoint(link)}: {error.text}")
        vectors = vectors_of(answer, len(texts))
        if vectors is None:
            return self._failed(key, f"embeddings from {endpoint(link)} have an unexpected shape")
        return vectors

    def _failed(self, key: tuple[str, str], reason: str) -> None:
        self._failed_at[key] = time.monotonic()
        if reason not in self._reported:
            self._reported.add(reason)
            log.warning("Recall falls back to the text index: %s", reason)

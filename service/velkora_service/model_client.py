"""The one HTTP client session for the chosen model service, and the link (platform, address, model,
key) that every request to it carries: chat replies, memory extraction, summaries, embeddings."""
from collections.abc import AsyncIterator
from dataclasses import dataclass, field

import aiohttp

from . import llm_ollama, llm_openai, llm_stream
from .llm_http import post_json

PLATFORMS = {"openai": llm_openai.complete, "ollama": llm_ollama.complete}


@dataclass(frozen=True)
class ModelLink:
    platform: str
    base_url: str
    model: str
    api_key: str = field(repr=False)

    def headers(self) -> dict:
        # Local services often need no key; an empty one is simply not sent.
        return {"Authorization": f"Bearer {self.api_key}"} if self.api_key else {}


class ModelClient:
    def __init__(self, timeout_seconds: float):
        self.timeout_seconds = timeout_seconds
        self._session: aiohttp.ClientSession | None = None

    async def start(self) -> None:
        # No proxy from the environment: a local Ollama must never be sent through one.
        self._session = aiohttp.ClientSession(trust_env=False)

    async def close(self) -> None:
        if self._session:
            await self._session.close()

    async def complete(self, link: ModelLink, messages: list[dict], timeout_seconds: float | None = None) -> str:
        """The model's reply text; raises UpstreamError."""
        return await PLATFORMS[link.platform](
            self._session, link.base_url, link.model, link.api_key, messages, timeout_seconds or self.timeout_seconds
        )

    def stream(self, link: ModelLink, messages: list[dict], tools: list[dict] | None = None,
               calls: llm_stream.ToolCalls | None = None) -> AsyncIterator[str]:
        """The model's reply piece by piece as it is written, the tool calls it makes (when `tools`
        are offered) gathered in `calls`; raises UpstreamError."""
        return llm_stream.stream_reply(
            self._session, link.platform, link.base_url, link.model, link.headers(), messages, self.timeout_seconds,
            tools, calls,
        )

    async def post(self, url: str, body: dict | aiohttp.FormData, link, timeout_seconds: float) -> object:
        """Any other request to the model service (or one with the same way in: `link` gives the
        headers); raises UpstreamError."""
        return await post_json(self._session, url, body, link.headers(), timeout_seconds)

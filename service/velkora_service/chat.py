"""A typed message in, the companion's reply out: adds the remembered conversation, asks the chosen
model service, remembers the exchange, and pushes the reply to the pages as text and speech."""
import logging
import sqlite3
from dataclasses import dataclass, field

import aiohttp
from yarl import URL

from . import llm_ollama, llm_openai
from .events import EventHub
from .history_store import HistoryStore
from .llm_http import UpstreamError
from .sentences import split_sentences
from .speech_player import SpeechPlayer

log = logging.getLogger("velkora.chat")

PLATFORMS = {"openai": llm_openai.complete, "ollama": llm_ollama.complete}
REQUEST_FIELDS = ("message", "platform", "model", "base_url", "api_key", "system_prompt")


class ChatError(Exception):
    """No reply: answer with `status` and `text` (the core shows the text to the user)."""

    def __init__(self, status: int, text: str):
        super().__init__(text)
        self.status = status
        self.text = text


@dataclass(frozen=True)
class ChatRequest:
    message: str
    platform: str
    model: str
    base_url: str
    api_key: str = field(repr=False)
    system_prompt: str


def parse_chat_request(body: object) -> ChatRequest:
    if not isinstance(body, dict):
        raise ChatError(400, f"请求体应为 JSON 对象，包含字符串字段 {', '.join(REQUEST_FIELDS)}")
    for name in REQUEST_FIELDS:
        if not isinstance(body.get(name), str):
            raise ChatError(400, f"请求缺少字符串字段 {name}")
    return ChatRequest(**{name: body[name] for name in REQUEST_FIELDS})


def check_usable(request: ChatRequest) -> None:
    """Refuses, with what to fix, a request that cannot reach any model."""
    if request.platform not in PLATFORMS:
        raise ChatError(400, f"不支持的 AI 平台“{request.platform}”：请在 AI 设置中选择 openai 或 ollama")
    if not request.message.strip():
        raise ChatError(400, "消息是空的，请输入要说的话")
    if not request.model.strip():
        raise ChatError(400, "还没有设置模型名称，请在 AI 设置中填写")
    if not is_web_address(request.base_url):
        raise ChatError(
            400, "AI 服务地址（base_url）应以 http:// 或 https:// 开头，例如 https://api.openai.com/v1 或 http://localhost:11434"
        )


def is_web_address(text: str) -> bool:
    try:
        address = URL(text)
    except ValueError:
        return False
    return address.scheme in ("http", "https") and bool(address.host)


def build_messages(system_prompt: str, history: list[dict], message: str) -> list[dict]:
    system = [{"role": "system", "content": system_prompt}] if system_prompt else []
    return [*system, *history, {"role": "user", "content": message}]


def without_secret(text: str, secret: str) -> str:
    # Belt and braces: no message of ours includes the key, but a service might echo it in an address or detail.
    return text.replace(secret, "***") if secret else text


class ChatService:
    def __init__(self, history: HistoryStore, hub: EventHub, speaker: SpeechPlayer, timeout_seconds: float):
        self._history = history
        self._hub = hub
        self._speaker = speaker
        self._timeout_seconds = timeout_seconds
        self._session: aiohttp.ClientSession | None = None

    async def start(self) -> None:
        # No proxy from the environment: a local Ollama must never be sent through one.
        self._session = aiohttp.ClientSession(trust_env=False)

    async def close(self) -> None:
        if self._session:
            await self._session.close()

    async def reply(self, request: ChatRequest) -> str:
        """The model's reply; raises ChatError. Only an answered message is remembered."""
        check_usable(request)
        try:
            history = await self._history.recent()
        except sqlite3.Error as error:
            raise ChatError(500, f"聊天记录无法读取（{self._history.path.name}）：{error}") from None
        messages = build_messages(request.system_prompt, history, request.message)
        try:
            reply = await PLATFORMS[request.platform](
                self._session, request.base_url, request.model, request.api_key, messages, self._timeout_seconds
            )
        except UpstreamError as error:
            text = without_secret(error.text, request.api_key)
            log.warning("Chat via %s (%s) failed with %d: %s", request.platform, request.model, error.status, text)
            raise ChatError(error.status, text) from None
        if not reply.strip():
            raise ChatError(502, "AI 服务返回了空的回答，请重试或换一个模型")
        log.info(
            "Chat via %s (%s): %d characters in, %d out, %d remembered messages sent",
            request.platform, request.model, len(request.message), len(reply), len(history),
        )
        try:
            await self._history.append_exchange(request.message, reply)
        except sqlite3.Error as error:  # the reply is still good: show it, and say why it will be forgotten
            log.error("Could not remember this exchange in %s: %s", self._history.path, error)
        self._publish(reply)
        return reply

    def _publish(self, reply: str) -> None:
        sentences = split_sentences(reply)
        for sentence in sentences:
            self._hub.broadcast({"type": "assistant_chunk", "text": sentence})
        self._hub.broadcast({"type": "assistant_text", "text": reply})
        self._speaker.speak(sentences)

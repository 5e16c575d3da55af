"""A typed message in, the companion's reply out: adds what is remembered (memory items, a summary
of older talk, the recent turns), asks the chosen model service for a streamed answer, pushes each
sentence to the pages and to speech as soon as it is complete, remembers the exchange, and leaves
learning from it to the background.

The model is offered tools (notes and reminders). When it calls some, the core runs them and the
model gets their results and answers again, for at most MAX_TOOL_ROUNDS answers with calls. A model
or server that refuses a request with tools gets it again without them, and is not offered them
again until the service restarts."""
import logging
import sqlite3
import time
from dataclasses import dataclass
from datetime import datetime

from yarl import URL

from .companion_memory import CompanionMemory
from .events import EventHub
from .history_store import HistoryStore
from .assistant_tools import MAX_TOOL_ROUNDS, TOOLS, round_messages, tools_prompt
from .llm_http import UpstreamError
from .llm_stream import ToolCalls
from .model_client import PLATFORMS, ModelClient, ModelLink
from .moods import PROMPT as MOOD_PROMPT
from .moods import MoodStream, Sentence, has_words, read_moods
from .sentence_cutter import SentenceCutter
from .speech_player import SpeechPlayer, SpokenReply
from .tool_desk import ToolDesk

log = logging.getLogger("velkora.chat")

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
    link: ModelLink
    system_prompt: str


def parse_chat_request(body: object) -> ChatRequest:
    if not isinstance(body, dict):
        raise ChatError(400, f"请求体应为 JSON 对象，包含字符串字段 {', '.join(REQUEST_FIELDS)}")
    for name in REQUEST_FIELDS:
        if not isinstance(body.get(name), str):
            raise ChatError(400, f"请求缺少字符串字段 {name}")
    link = ModelLink(body["platform"], body["base_url"], body["model"], body["api_key"])
    return ChatRequest(body["message"], link, body["system_prompt"])


def check_usable(request: ChatRequest) -> None:
    """Refuses, with what to fix, a request that cannot reach any model."""
    link = request.link
    if link.platform not in PLATFORMS:
        raise ChatError(400, f"不支持的 AI 平台“{link.platform}”：请在 AI 设置中选择 openai 或 ollama")
    if not request.message.strip():
        raise ChatError(400, "消息是空的，请输入要说的话")
    if not link.model.strip():
        raise ChatError(400, "还没有设置模型名称，请在 AI 设置中填写")
    if not is_web_address(link.base_url):
        raise ChatError(
            400, "AI 服务地址（base_url）应以 http:// 或 https:// 开头，例如 https://api.openai.com/v1 或 http://localhost:11434"
        )


def is_web_address(text: str) -> bool:
    try:
        address = URL(text)
    except ValueError:
        return False
    return address.scheme in ("http", "https") and bool(address.host)


def build_messages(system_prompt: str, history: list[dict], message: str, now: datetime | None = None) -> list[dict]:
    instructions = [part for part in (system_prompt, MOOD_PROMPT, tools_prompt(now or datetime.now())) if part]
    system = [{"role": "system", "content": "\n\n".join(instructions)}]
    return [*system, *history, {"role": "user", "content": message}]


# Upstream refusals that may mean "no tools here" rather than a broken request: worth one try without.
TOOL_REFUSALS = ("refused", "model_unknown", "server_error", "bad_answer")


def without_secret(text: str, secret: str) -> str:
    # Belt and braces: no message of ours includes the key, but a service might echo it in an address or detail.
    return text.replace(secret, "***") if secret else text


class ChatService:
    def __init__(self, history: HistoryStore, memory: CompanionMemory, client: ModelClient, hub: EventHub,
                 speaker: SpeechPlayer, tools: ToolDesk):
        self._history = history
        self._memory = memory
        self._client = client
        self._hub = hub
        self._speaker = speaker
        self._tools = tools
        self._without_tools: set[tuple[str, str, str]] = set()  # (platform, base_url, model) that refused them

    async def reply(self, request: ChatRequest) -> str:
        """The model's reply; raises ChatError. Only an answered message is remembered."""
        check_usable(request)
        link = request.link
        try:
            conversation = await self._history.recent()
            recall_started = time.perf_counter()
            system_prompt, recalled = await self._memory.system_prompt(
                request.system_prompt, request.message, link, conversation.summary
            )
            recall_ms = (time.perf_counter() - recall_started) * 1000
        except sqlite3.Error as error:
            raise ChatError(500, f"聊天记录无法读取（{self._history.path.name}）：{error}") from None
        messages = build_messages(system_prompt, conversation.messages, request.message)
        speech = self._speaker.open_reply()
        try:
            raw = await self._answer(link, messages, speech)
        except UpstreamError as error:
            text = without_secret(error.text, link.api_key)
            log.warning("Chat via %s (%s) failed with %d: %s", link.platform, link.model, error.status, text)
            raise ChatError(error.status, text) from None
        finally:
            speech.close()
        reply = read_moods(raw).text
        if not reply:
            raise ChatError(502, "AI 服务返回了空的回答，请重试或换一个模型")
        log.info(
            "Chat via %s (%s): %d characters in, %d out, %d recent messages and %d memory items sent "
            "(recall took %.2f ms)",
            link.platform, link.model, len(request.message), len(reply), len(conversation.messages), recalled,
            recall_ms,
        )
        try:
            await self._history.append_exchange(request.message, reply)
        except sqlite3.Error as error:  # the reply is still good: show it, and say why it will be forgotten
            log.error("Could not remember this exchange in %s: %s", self._history.path, error)
        else:
            self._memory.after_exchange(link, request.message, reply)
        self._hub.broadcast({"type": "assistant_text", "text": reply})
        return reply

    async def _answer(self, link: ModelLink, messages: list[dict], speech: SpokenReply) -> str:
        """The raw reply of every round (mood tags included), tool calls run between rounds."""
        said = []
        for round_number in range(MAX_TOOL_ROUNDS + 1):
            calls = ToolCalls()
            offer = round_number < MAX_TOOL_ROUNDS and self._offers_tools(link)
            raw = await self._stream_with_fallback(link, messages, speech, calls if offer else None)
            said.append(raw)
            made = calls.calls()
            if not made:
                break
            results = [await self._tools.run(call) for call in made]
            log.info("Tool round %d: %s", round_number + 1, ", ".join(call.name[:40] for call in made))
            messages = [*messages, *round_messages(link.platform, raw, made, results)]
        return "".join(said)

    def _offers_tools(self, link: ModelLink) -> bool:
        return (link.platform, link.base_url, link.model) not in self._without_tools

    async def _stream_with_fallback(self, link: ModelLink, messages: list[dict], speech: SpokenReply,
                                    calls: ToolCalls | None) -> str:
        if calls is None:
            return await self._stream(link, messages, speech)
        try:
            return await self._stream(link, messages, speech, calls)
        except UpstreamError as error:
            if error.kind not in TOOL_REFUSALS:
                raise
            refusal = error.text
        answer = await self._stream(link, messages, speech)  # its failure is the one to report
        self._without_tools.add((link.platform, link.base_url, link.model))
        log.warning("%s (%s) refused a request with tools (%s); asking without them from now on",
                    link.platform, link.model, refusal[:200])
        return answer

    async def _stream(self, link: ModelLink, messages: list[dict], speech: SpokenReply,
                      calls: ToolCalls | None = None) -> str:
        """The raw reply (mood tags included), each sentence published as soon as it is complete."""
        cutter, moods, raw = SentenceCutter(), MoodStream(), []
        async for piece in self._client.stream(link, messages, TOOLS if calls is not None else None, calls):
            raw.append(piece)
            for sentence in cutter.feed(piece):
                self._publish(moods.read(sentence), speech)
            if has_words(cutter.pending):
                speech.goes_on()  # the clip before may go out now, known not to be the last
        for sentence in cutter.finish():
            self._publish(moods.read(sentence), speech)
        return "".join(raw)

    def _publish(self, sentences: tuple[Sentence, ...], speech: SpokenReply) -> None:
        for sentence in sentences:
            self._hub.broadcast({"type": "mood", "name": sentence.mood, "text": sentence.text})
            self._hub.broadcast({"type": "assistant_chunk", "text": sentence.text})
        speech.add(sentences)

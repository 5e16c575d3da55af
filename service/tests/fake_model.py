"""A fake language-model service speaking both OpenAI's and Ollama's chat APIs, on 127.0.0.1 with an
ephemeral port, run on a thread of its own so tests can drive the real service synchronously.

Chat requests asking for a stream get the reply in pieces of CHUNK_CHARS characters (server-sent
events for OpenAI, one JSON object a line for Ollama), the first after `delay` and then
`pieces_per_second` of them (all at once when 0).

The service's background requests (memory extraction, summaries) are told apart by their
instructions, kept in lists of their own and answered with what the test prepared for them.

Requests that offer tools can be answered with tool calls (call_tools_with), in the platform's own
format: OpenAI's streamed delta.tool_calls with the arguments in fragments, Ollama's whole
message.tool_calls; or refused with 400 (refuse_tools)."""
import asyncio
import json
import socket
import threading
import time
from dataclasses import dataclass

from aiohttp import web

from velkora_service.conversation_summary import SUMMARY_INSTRUCTIONS
from velkora_service.memory_learning import EXTRACTION_INSTRUCTIONS

OPENAI_PATH = "/v1/chat/completions"
OLLAMA_PATH = "/api/chat"
EMBEDDINGS_PATH = "/v1/embeddings"
TRANSCRIPTIONS_PATH = "/v1/audio/transcriptions"
CHUNK_CHARS = 3  # splits mood tags across pieces, as real models do
EMBEDDING_MODEL = "fake-embedder"  # any other model name is answered 404
# The fake embedding: one dimension per topic, 1 when the text touches it.
EMBEDDING_TOPICS = (("猫", "狗", "宠物", "动物"), ("茶", "咖啡", "饮料"), ("面试", "工作", "同事"))
OPENAI_MODELS_PATH = "/v1/models"
OLLAMA_MODELS_PATH = "/api/tags"
MODELS = ["qwen3:8b", "fake-model"]


@dataclass
class Received:
    path: str
    headers: dict
    body: object
    finished_at: float | None = None  # time.monotonic() once the whole answer was written


class FakeModel:
    def __init__(self):
        self.received: list[Received] = []  # chat requests
        self.extractions: list[Received] = []
        self.summaries: list[Received] = []
        self.embeddings: list[Received] = []
        self.transcriptions: list[Received] = []  # body: the multipart fields, the file as bytes
        self.answer_with()
        self.call_tools_with()
        self.transcribe_with()
        self.answer_background_with()
        self._loop = asyncio.new_event_loop()
        self._socket = socket.create_server(("127.0.0.1", 0))
        self.port = self._socket.getsockname()[1]
        self._thread = threading.Thread(target=self._loop.run_forever, daemon=True)

    def answer_with(self, reply: str = "好的。", status: int = 200, body: bytes | None = None, delay: float = 0.0,
                    pieces_per_second: float = 0):
        """What the next requests get: `reply` in the platform's format, or exactly `body`, after `delay` s."""
        self.reply, self.status, self.body, self.delay = reply, status, body, delay
        self.pieces_per_second = pieces_per_second

    def call_tools_with(self, *rounds: list[tuple[str, object]], refuse: bool = False):
        """The next requests offering tools get, one round each, these calls [(name, arguments)...]
        (arguments: an object, or for OpenAI any text); then the usual reply. `refuse`: 400 instead."""
        self.tool_rounds, self.refuse_tools = list(rounds), refuse

    def answer_background_with(self, extraction: str = '{"items": []}', summary: str = "摘要。", delay: float = 0.0):
        """What memory extraction and summary requests get (as the reply text), after `delay` s."""
        self.extraction, self.summary, self.background_delay = extraction, summary, delay

    def transcribe_with(self, text: str = "hello there", status: int = 200):
        """What transcription requests get: {"text": text}, or an error with `status`."""
        self.transcript, self.transcript_status = text, status

    def clear(self) -> None:
        for requests in (self.received, self.extractions, self.summaries, self.embeddings, self.transcriptions):
            requests.clear()

    def base_url(self, platform: str) -> str:
        return f"http://127.0.0.1:{self.port}" + ("/v1" if platform == "openai" else "")

    def start(self) -> "FakeModel":
        self._thread.start()
        asyncio.run_coroutine_threadsafe(self._serve(), self._loop).result(5)
        return self

    def stop(self) -> None:
        asyncio.run_coroutine_threadsafe(self._shutdown(), self._loop).result(5)
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join(5)

    async def _shutdown(self) -> None:
        await self._runner.cleanup()
        # Handlers still sleeping out a delay would otherwise be destroyed while pending.
        pending = [task for task in asyncio.all_tasks() if task is not asyncio.current_task()]
        for task in pending:
            task.cancel()
        await asyncio.gather(*pending, return_exceptions=True)

    async def _serve(self) -> None:
        app = web.Application()
        app.router.add_post(OPENAI_PATH, self._answer)
        app.router.add_post(OLLAMA_PATH, self._answer)
        app.router.add_post(EMBEDDINGS_PATH, self._embed)
        app.router.add_get(OPENAI_MODELS_PATH, self._list)
        app.router.add_get(OLLAMA_MODELS_PATH, self._list)
        app.router.add_post(TRANSCRIPTIONS_PATH, self._transcribe)
        self._runner = web.AppRunner(app, access_log=None)
        await self._runner.setup()
        await web.SockSite(self._runner, self._socket, shutdown_timeout=0.2).start()

    async def _answer(self, request: web.Request) -> web.Response:
        received = Received(request.path, dict(request.headers), await request.json())
        instructions = received.body["messages"][0]["content"]
        if instructions in (EXTRACTION_INSTRUCTIONS, SUMMARY_INSTRUCTIONS):
            is_extraction = instructions == EXTRACTION_INSTRUCTIONS
            (self.extractions if is_extraction else self.summaries).append(received)
            await asyncio.sleep(self.background_delay)
            return self._reply(request.path, 200, self.extraction if is_extraction else self.summary)
        self.received.append(received)
        await asyncio.sleep(self.delay)
        if "tools" in received.body and self.refuse_tools:
            return web.json_response({"error": {"message": "this model does not support tools"}}, status=400)
        if "tools" in received.body and self.tool_rounds:
            return await self._call_tools(request, received, self.tool_rounds.pop(0))
        if self.body is not None:
            return web.Response(status=self.status, body=self.body, content_type="application/json")
        if received.body.get("stream") is True and self.status == 200:
            return await self._stream(request, received)
        received.finished_at = time.monotonic()
        return self._reply(request.path, self.status, self.reply)

    async def _stream(self, request: web.Request, received: Received) -> web.StreamResponse:
        openai = request.path == OPENAI_PATH
        response = web.StreamResponse(headers={
            "Content-Type": "text/event-stream" if openai else "application/x-ndjson"})
        await response.prepare(request)
        pieces = [self.reply[i:i + CHUNK_CHARS] for i in range(0, len(self.reply), CHUNK_CHARS)]
        for n, piece in enumerate(pieces):
            if n and self.pieces_per_second:
                await asyncio.sleep(1 / self.pieces_per_second)
            if openai:
                event = {"choices": [{"index": 0, "delta": {"content": piece}}]}
                await response.write(f"data: {json.dumps(event)}\n\n".encode())
            else:
                event = {"message": {"role": "assistant", "content": piece}, "done": False}
                await response.write(f"{json.dumps(event)}\n".encode())
        last = b'{"message":{"role":"assistant","content":""},"done":true}\n'
        await response.write(b"data: [DONE]\n\n" if openai else last)
        received.finished_at = time.monotonic()
        await response.write_eof()
        return response

    async def _call_tools(self, request: web.Request, received: Received, calls: list) -> web.StreamResponse:
        openai = request.path == OPENAI_PATH
        if received.body.get("stream") is not True:
            message = {"role": "assistant", "content": "", "tool_calls": [
                {"id": f"call_{n}", "type": "function",
                 "function": {"name": name, "arguments": json.dumps(args) if openai else args}}
                for n, (name, args) in enumerate(calls)]}
            answer = {"choices": [{"index": 0, "message": message}]} if openai else {"message": message, "done": True}
            return web.json_response(answer)
        response = web.StreamResponse(headers={
            "Content-Type": "text/event-stream" if openai else "application/x-ndjson"})
        await response.prepare(request)
        if openai:
            for n, (name, args) in enumerate(calls):
                text = args if isinstance(args, str) else json.dumps(args, ensure_ascii=False)
                first = {"index": n, "id": f"call_{n}", "type": "function", "function": {"name": name, "arguments": ""}}
                pieces = [first]
                pieces += [{"index": n, "function": {"arguments": text[i:i + 5]}} for i in range(0, len(text), 5)]
                for piece in pieces:
                    event = {"choices": [{"index": 0, "delta": {"tool_calls": [piece]}}]}
                    await response.write(f"data: {json.dumps(event, ensure_ascii=False)}\n\n".encode())
            await response.write(b"data: [DONE]\n\n")
        else:
            message = {"role": "assistant", "content": "",
                       "tool_calls": [{"function": {"name": name, "arguments": args}} for name, args in calls]}
            await response.write(f"{json.dumps({'message': message, 'done': False})}\n".encode())
            await response.write(b'{"message":{"role":"assistant","content":""},"done":true}\n')
        await response.write_eof()
        return response

    async def _embed(self, request: web.Request) -> web.Response:
        received = Received(request.path, dict(request.headers), await request.json())
        self.embeddings.append(received)
        if received.body["model"] != EMBEDDING_MODEL:
            return web.json_response({"error": {"message": "model not found"}}, status=404)
        vectors = [[0.01 + any(word in text for word in topic) for topic in EMBEDDING_TOPICS]
                   for text in received.body["input"]]
        return web.json_response({"data": [{"index": n, "embedding": v} for n, v in enumerate(vectors)]})

    async def _transcribe(self, request: web.Request) -> web.Response:
        fields = {}
        async for part in await request.multipart():
            fields[part.name] = await part.read() if part.filename else await part.text()
        self.transcriptions.append(Received(request.path, dict(request.headers), fields))
        if self.transcript_status != 200:
            return web.json_response({"error": {"message": "recogniser down"}}, status=self.transcript_status)
        return web.json_response({"text": self.transcript})

    @staticmethod
    def _reply(path: str, status: int, text: str) -> web.Response:
        if path == OPENAI_PATH:
            answer = {"id": "fake", "choices": [{"index": 0, "message": {"role": "assistant", "content": text}}]}
        else:
            answer = {"model": "fake", "message": {"role": "assistant", "content": text}, "done": True}
        return web.Response(status=status, text=json.dumps(answer), content_type="application/json")

    async def _list(self, request: web.Request) -> web.Response:
        self.received.append(Received(request.path, dict(request.headers), None))
        if self.body is not None:
            return web.Response(status=self.status, body=self.body, content_type="application/json")
        if request.path == OPENAI_MODELS_PATH:
            answer = {"object": "list", "data": [{"id": name, "object": "model"} for name in MODELS]}
        else:
            answer = {"models": [{"name": name, "size": 1} for name in MODELS]}
        return web.Response(status=self.status, text=json.dumps(answer), content_type="application/json")

"""A fake language-model service speaking both OpenAI's and Ollama's chat APIs, on 127.0.0.1 with an
ephemeral port, run on a thread of its own so tests can drive the real service synchronously."""
import asyncio
import json
import socket
import threading
from dataclasses import dataclass

from aiohttp import web

OPENAI_PATH = "/v1/chat/completions"
OLLAMA_PATH = "/api/chat"
OPENAI_MODELS_PATH = "/v1/models"
OLLAMA_MODELS_PATH = "/api/tags"
MODELS = ["qwen3:8b", "fake-model"]


@dataclass
class Received:
    path: str
    headers: dict
    body: object


class FakeModel:
    def __init__(self):
        self.received: list[Received] = []
        self.answer_with()
        self._loop = asyncio.new_event_loop()
        self._socket = socket.create_server(("127.0.0.1", 0))
        self.port = self._socket.getsockname()[1]
        self._thread = threading.Thread(target=self._loop.run_forever, daemon=True)

    def answer_with(self, reply: str = "好的。", status: int = 200, body: bytes | None = None, delay: float = 0.0):
        """What the next requests get: `reply` in the platform's format, or exactly `body`, after `delay` s."""
        self.reply, self.status, self.body, self.delay = reply, status, body, delay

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
        app.router.add_get(OPENAI_MODELS_PATH, self._list)
        app.router.add_get(OLLAMA_MODELS_PATH, self._list)
        self._runner = web.AppRunner(app, access_log=None)
        await self._runner.setup()
        await web.SockSite(self._runner, self._socket, shutdown_timeout=0.2).start()

    async def _answer(self, request: web.Request) -> web.Response:
        self.received.append(Received(request.path, dict(request.headers), await request.json()))
        await asyncio.sleep(self.delay)
        if self.body is not None:
            return web.Response(status=self.status, body=self.body, content_type="application/json")
        if request.path == OPENAI_PATH:
            answer = {"id": "fake", "choices": [{"index": 0, "message": {"role": "assistant", "content": self.reply}}]}
        else:
            answer = {"model": "fake", "message": {"role": "assistant", "content": self.reply}, "done": True}
        return web.Response(status=self.status, text=json.dumps(answer), content_type="application/json")

    async def _list(self, request: web.Request) -> web.Response:
        self.received.append(Received(request.path, dict(request.headers), None))
        if self.body is not None:
            return web.Response(status=self.status, body=self.body, content_type="application/json")
        if request.path == OPENAI_MODELS_PATH:
            answer = {"object": "list", "data": [{"id": name, "object": "model"} for name in MODELS]}
        else:
            answer = {"models": [{"name": name, "size": 1} for name in MODELS]}
        return web.Response(status=self.status, text=json.dumps(answer), content_type="application/json")

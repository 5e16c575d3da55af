"""The conversation as the user reads it back: GET /conversation and DELETE /conversation."""
from aiohttp import web

from .history_store import HistoryStore
from .http_json import json_answer


def conversation_routes(history: HistoryStore) -> list[web.RouteDef]:
    async def read(_request: web.Request) -> web.Response:
        return json_answer(await history.transcript())

    async def clear(_request: web.Request) -> web.Response:
        return json_answer({"deleted": await history.clear()})

    return [web.get("/conversation", read), web.delete("/conversation", clear)]

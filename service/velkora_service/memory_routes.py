"""The user's view of the memory: GET/POST/DELETE /memories, PUT/DELETE /memories/<id>,
GET /memories/export and GET/PUT /memories/settings."""
import sqlite3
from dataclasses import replace
from datetime import datetime, timezone

from aiohttp import web

from .http_json import json_answer, json_body
from .memory_learning import TEXT_LIMIT
from .memory_store import IMPORTANCE_RANGE, KINDS, USER_IMPORTANCE, MemoryStore, NewItem

LIST_LIMIT = 50
LIST_LIMIT_MAX = 1000
EXPORT_LIMIT = 1_000_000


class BadField(ValueError):
    """A request field the user (or the page) must fix; the text says which and how."""


def _text(value) -> str:
    if not isinstance(value, str) or not value.strip() or len(value) > TEXT_LIMIT:
        raise BadField(f"text 应为 1 到 {TEXT_LIMIT} 个字符的文字")
    return value.strip()


def _kind(value) -> str:
    if value not in KINDS:
        raise BadField(f"kind 应为 {' / '.join(KINDS)} 之一")
    return value


def _importance(value) -> int:
    low, high = IMPORTANCE_RANGE
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise BadField(f"importance 应为 {low} 到 {high} 的整数")
    return value


def _flag(name: str):
    def read(value) -> bool:
        if not isinstance(value, bool):
            raise BadField(f"{name} 应为 true 或 false")
        return value
    return read


def _model_name(value) -> str:
    if not isinstance(value, str) or len(value) > 200:
        raise BadField("embedding_model 应为模型名称文字")
    return value.strip()


ITEM_FIELDS = {"text": _text, "kind": _kind, "importance": _importance}
SETTINGS_FIELDS = {"enabled": _flag("enabled"), "embeddings": _flag("embeddings"), "embedding_model": _model_name}


def checked_fields(body: object, readers: dict) -> dict:
    """The known fields of a JSON object, each checked; unknown fields are refused, not ignored."""
    if not isinstance(body, dict):
        raise BadField(f"请求体应为 JSON 对象，字段可为 {', '.join(readers)}")
    unknown = [name for name in body if name not in readers]
    if unknown:
        raise BadField(f"未知字段 {', '.join(unknown)}，可用的有 {', '.join(readers)}")
    return {name: readers[name](value) for name, value in body.items()}


def _limit(text: str | None) -> int:
    if text is None:
        return LIST_LIMIT
    if not (text.isascii() and text.isdigit()) or not 1 <= int(text) <= LIST_LIMIT_MAX:
        raise BadField(f"limit 应为 1 到 {LIST_LIMIT_MAX} 的整数")
    return int(text)


def _refused(error: BadField) -> web.Response:
    return web.Response(status=400, text=str(error))


def _missing(item_id: int) -> web.Response:
    return web.Response(status=404, text=f"没有编号为 {item_id} 的记忆")


def memory_routes(store: MemoryStore) -> list[web.RouteDef]:
    async def search(request: web.Request) -> web.Response:
        try:
            limit = _limit(request.query.get("limit"))
        except BadField as error:
            return _refused(error)
        items = await store.search(request.query.get("q", "").strip(), limit)
        return json_answer({"items": [item.as_json() for item in items]})

    async def add(request: web.Request) -> web.Response:
        try:
            fields = checked_fields(await json_body(request), ITEM_FIELDS)
            if "text" not in fields:
                raise BadField("请求缺少 text")
        except BadField as error:
            return _refused(error)
        item, new = await store.add(NewItem(
            fields["text"], fields.get("kind", "fact"), fields.get("importance", USER_IMPORTANCE), "user"
        ))
        return json_answer(item.as_json(), status=201 if new else 200)

    async def update(request: web.Request) -> web.Response:
        item_id = int(request.match_info["id"])
        try:
            changes = checked_fields(await json_body(request), ITEM_FIELDS)
            if not changes:
                raise BadField(f"请求体至少要有 {', '.join(ITEM_FIELDS)} 之一")
        except BadField as error:
            return _refused(error)
        try:
            item = await store.update(item_id, changes)
        except sqlite3.IntegrityError:
            return web.Response(status=409, text="已经有一条相同内容的记忆")
        return json_answer(item.as_json()) if item else _missing(item_id)

    async def delete(request: web.Request) -> web.Response:
        item_id = int(request.match_info["id"])
        if not await store.delete(item_id):
            return _missing(item_id)
        return json_answer({"deleted": 1})

    async def forget_all(_request: web.Request) -> web.Response:
        return json_answer({"deleted": await store.delete_all()})

    async def export(_request: web.Request) -> web.Response:
        items = await store.search("", EXPORT_LIMIT)
        exported_at = datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M:%S")
        return json_answer({"exported_at": exported_at, "items": [item.as_json() for item in items]})

    async def get_settings(_request: web.Request) -> web.Response:
        return json_answer((await store.settings()).as_json())

    async def put_settings(request: web.Request) -> web.Response:
        try:
            changes = checked_fields(await json_body(request), SETTINGS_FIELDS)
        except BadField as error:
            return _refused(error)
        settings = replace(await store.settings(), **changes)
        await store.save_settings(settings)
        return json_answer(settings.as_json())

    return [
        web.get("/memories", search),
        web.post("/memories", add),
        web.delete("/memories", forget_all),
        web.get("/memories/export", export),
        web.get("/memories/settings", get_settings),
        web.put("/memories/settings", put_settings),
        web.put(r"/memories/{id:\d{1,18}}", update),
        web.delete(r"/memories/{id:\d{1,18}}", delete),
    ]

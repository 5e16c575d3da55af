"""JSON in and out of the service's HTTP routes."""
from aiohttp import web

from .events import compact_json


async def json_body(request: web.Request) -> object:
    """The parsed body; answers 400 when it is not JSON."""
    try:
        return await request.json()
    except ValueError:
        raise web.HTTPBadRequest(text="请求体不是有效的 JSON") from None


def json_answer(data: object, status: int = 200) -> web.Response:
    return web.json_response(data, status=status, dumps=compact_json)

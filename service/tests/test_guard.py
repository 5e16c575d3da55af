"""Only the core on this machine may talk to the service: no web page (Origin), no foreign Host."""
import asyncio

import aiohttp
import pytest

from payloads import chat_body

REFUSED_HEADERS = [
    {"Origin": "http://evil.example"},
    {"Origin": "null"},
    {"Origin": "http://127.0.0.1:{port}"},  # even a page served from our own address
    {"Host": "evil.example"},
    {"Host": "evil.example:{port}"},
    {"Host": "127.0.0.1:{other_port}"},
    {"Host": "127.0.0.1"},
    {"Host": "0.0.0.0:{port}"},
]


def filled(headers: dict, port: int) -> dict:
    return {name: value.format(port=port, other_port=port + 1) for name, value in headers.items()}


@pytest.mark.parametrize("headers", REFUSED_HEADERS)
def test_refuses_http_requests_from_pages_or_foreign_hosts(shared_service, fake_model, headers):
    status, text = shared_service.request(
        "POST", "/chat", chat_body(fake_model, "openai"), filled(headers, shared_service.port))
    assert (status, text.startswith("已拒绝")) == (403, True), text
    assert fake_model.received == []


@pytest.mark.parametrize("host", ["localhost:{port}", "LOCALHOST:{port}", "127.0.0.1:{port}"])
def test_accepts_its_own_loopback_host(shared_service, fake_model, host):
    status, _ = shared_service.request(
        "POST", "/chat", chat_body(fake_model, "openai"), {"Host": host.format(port=shared_service.port)})
    assert status == 200


@pytest.mark.parametrize("headers", REFUSED_HEADERS)
def test_refuses_websocket_upgrades_from_pages_or_foreign_hosts(shared_service, headers):
    async def upgrade():
        async with aiohttp.ClientSession() as session:
            await session.ws_connect(f"http://127.0.0.1:{shared_service.port}/ws",
                                     headers=filled(headers, shared_service.port))

    with pytest.raises(aiohttp.WSServerHandshakeError) as refusal:
        asyncio.run(upgrade())
    assert refusal.value.status == 403

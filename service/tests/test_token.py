"""The core's private token: with VELKORA_SERVICE_TOKEN set, every request and WebSocket upgrade must
carry it as "Authorization: Bearer <token>"; without the variable nothing is checked (a start by hand)."""
import asyncio
import secrets
from pathlib import Path

import aiohttp
import pytest

from payloads import chat_body

TOKEN = secrets.token_hex(32)
REFUSED_AUTHORIZATIONS = [
    None,
    "",
    "Bearer",
    f"Bearer {secrets.token_hex(32)}",
    f"Bearer {TOKEN[:-1]}",
    f"Bearer {TOKEN}x",
    f"bearer {TOKEN}",
    TOKEN,
    f"Basic {TOKEN}",
    "Bearer \xe9t\xe9",  # not ASCII
]


def bearer(authorization: str | None) -> dict:
    return {} if authorization is None else {"Authorization": authorization}


def upgrade_status(port: int, headers: dict) -> int:
    """101 when the upgrade is accepted, else the refusal's status."""
    async def upgrade():
        async with aiohttp.ClientSession() as session:
            try:
                async with session.ws_connect(f"http://127.0.0.1:{port}/ws", headers=headers):
                    return 101
            except aiohttp.WSServerHandshakeError as refusal:
                return refusal.status

    return asyncio.run(upgrade())


@pytest.fixture(scope="module")
def guarded_service(tmp_path_factory):
    from service_process import copy_service, start_service_in

    service = start_service_in(copy_service(tmp_path_factory.mktemp("bin")), VELKORA_SERVICE_TOKEN=TOKEN)
    yield service
    service.stop()


@pytest.mark.parametrize("authorization", REFUSED_AUTHORIZATIONS)
def test_refuses_requests_and_upgrades_without_the_token(guarded_service, fake_model, authorization):
    status, text = guarded_service.request(
        "POST", "/chat", chat_body(fake_model, "openai"), bearer(authorization))
    assert (status, text.startswith("已拒绝")) == (401, True), text
    assert fake_model.received == []
    assert upgrade_status(guarded_service.port, bearer(authorization)) == 401


def test_accepts_requests_and_upgrades_with_the_token(guarded_service, fake_model):
    status, _ = guarded_service.request(
        "POST", "/chat", chat_body(fake_model, "openai"), bearer(f"Bearer {TOKEN}"))
    assert status == 200
    assert upgrade_status(guarded_service.port, bearer(f"Bearer {TOKEN}")) == 101


def test_a_page_is_refused_even_with_the_token(guarded_service, fake_model):
    headers = {"Origin": "http://evil.example", "Authorization": f"Bearer {TOKEN}"}
    status, _ = guarded_service.request("POST", "/chat", chat_body(fake_model, "openai"), headers)
    assert status == 403


def test_the_token_is_in_no_log_line_and_no_command_line(guarded_service, fake_model):
    guarded_service.request("POST", "/chat", chat_body(fake_model, "openai"), bearer(f"Bearer {TOKEN}"))
    guarded_service.request("POST", "/chat", chat_body(fake_model, "openai"), bearer(f"Bearer {TOKEN}x"))
    cmdline = Path(f"/proc/{guarded_service.process.pid}/cmdline").read_bytes()
    assert TOKEN.encode() not in cmdline
    assert "Refused POST /chat: no valid token" in guarded_service.log()
    assert TOKEN not in guarded_service.log()
    assert "is not set" not in guarded_service.log()


def test_without_the_variable_one_warning_and_no_check(start_service, fake_model):
    service = start_service()
    status, _ = service.request("POST", "/chat", chat_body(fake_model, "openai"))
    assert status == 200
    assert upgrade_status(service.port, {}) == 101
    warnings = [line for line in service.log().splitlines() if "VELKORA_SERVICE_TOKEN is not set" in line]
    assert len(warnings) == 1, service.log()

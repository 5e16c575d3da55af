"""The AI panel's checks through the real service: model lists and the timed test chat."""
import json

import pytest

from fake_model import MODELS, OLLAMA_PATH
from payloads import API_KEY
from service_process import free_port

PLATFORMS = ["openai", "ollama"]


def probe(service, path: str, fake_model, platform: str, **overrides) -> dict:
    body = {"platform": platform, "base_url": fake_model.base_url(platform), "api_key": API_KEY,
            "model": "fake-model", "message": "Say hi", **overrides}
    status, text = service.post(path, body)
    assert status == 200, text
    return json.loads(text)


@pytest.mark.parametrize("platform", PLATFORMS)
def test_lists_the_servers_models_and_tests_a_chat(shared_service, fake_model, platform):
    answer = probe(shared_service, "/ai/models", fake_model, platform)
    assert answer["ok"] is True and answer["models"] == sorted(MODELS)

    fake_model.answer_with(reply="Hi!")
    answer = probe(shared_service, "/ai/test", fake_model, platform)
    assert (answer["ok"], answer["reply"]) == (True, "Hi!")
    assert 0 <= answer["seconds"] < 5
    sent = fake_model.received[-1].body
    assert sent["messages"] == [{"role": "user", "content": "Say hi"}]  # no prompt, no history


def refused(status: int, error: dict) -> dict:
    return {"status": status, "body": json.dumps({"error": error}).encode()}


@pytest.mark.parametrize(
    ("platform", "answer", "kind"),
    [
        ("openai", refused(401, {"message": "Incorrect API key sk-test"}), "key_refused"),
        ("openai", refused(404, {"message": "The model `x` does not exist", "code": "model_not_found"}),
         "model_unknown"),
        ("ollama", {"status": 404, "body": b'{"error":"model \\"x\\" not found, try pulling it first"}'},
         "model_unknown"),
        ("openai", {"status": 500, "body": b"oops"}, "server_error"),
        ("openai", {"status": 200, "body": b"<html>not an API</html>"}, "bad_answer"),
    ],
)
def test_each_failure_of_the_test_chat_has_its_kind(shared_service, fake_model, platform, answer, kind):
    fake_model.answer_with(**answer)
    result = probe(shared_service, "/ai/test", fake_model, platform)
    assert (result["ok"], result["kind"]) == (False, kind)
    assert API_KEY not in json.dumps(result)


def test_failures_before_any_model_is_asked(shared_service, fake_model):
    nobody = f"http://127.0.0.1:{free_port()}"
    cases = [
        ("/ai/models", "ollama", {"base_url": nobody}, "unreachable"),
        ("/ai/test", "openai", {"base_url": nobody}, "unreachable"),
        ("/ai/test", "openai", {"base_url": "localhost:11434"}, "bad_address"),
        ("/ai/test", "ollama", {"model": " "}, "no_model"),
        ("/ai/test", "other", {}, "bad_platform"),
    ]
    for path, platform, overrides, kind in cases:
        result = probe(shared_service, path, fake_model, platform, **overrides)
        assert (result["ok"], result["kind"]) == (False, kind), (path, overrides, result)
    assert fake_model.received == []


def test_a_server_without_a_model_list_says_so(shared_service, fake_model):
    fake_model.answer_with(status=404, body=b"404 page not found")
    assert probe(shared_service, "/ai/models", fake_model, "openai")["kind"] == "no_list"
    fake_model.answer_with(status=401, body=b"{}")
    assert probe(shared_service, "/ai/models", fake_model, "openai")["kind"] == "key_refused"


def test_ollama_without_an_address_asks_the_default_one(shared_service, fake_model):
    answer = probe(shared_service, "/ai/models", fake_model, "ollama", base_url="")
    # Nothing of ours listens on 11434 here, unless a real Ollama does: either way the default was used.
    assert answer.get("base_url") == "http://localhost:11434" or answer["kind"] == "unreachable"
    assert OLLAMA_PATH not in [received.path for received in fake_model.received]

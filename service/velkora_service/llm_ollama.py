"""Ollama's chat API: POST {base_url}/api/chat without streaming, reply in message.content."""
import aiohttp

from .llm_http import malformed, post_json


def endpoint(base_url: str) -> str:
    return base_url.rstrip("/") + "/api/chat"


def reply_of(answer: object) -> str:
    try:
        content = answer["message"]["content"]
    except (KeyError, TypeError):
        content = None
    if not isinstance(content, str):
        raise malformed("message.content", " Ollama")
    return content


async def complete(
    session: aiohttp.ClientSession,
    base_url: str,
    model: str,
    api_key: str,
    messages: list[dict],
    timeout_seconds: float,
) -> str:
    # Ollama takes no key; one set anyway (a proxy in front of it) is passed on like OpenAI's.
    headers = {"Authorization": f"Bearer {api_key}"} if api_key else {}
    body = {"model": model, "messages": messages, "stream": False}
    return reply_of(await post_json(session, endpoint(base_url), body, headers, timeout_seconds))

"""OpenAI-compatible chat completions: POST {base_url}/chat/completions, reply in choices[0].message.content."""
import aiohttp

from .llm_http import malformed, post_json


def endpoint(base_url: str) -> str:
    return base_url.rstrip("/") + "/chat/completions"


def reply_of(answer: object) -> str:
    try:
        content = answer["choices"][0]["message"]["content"]
    except (KeyError, IndexError, TypeError):
        content = None
    if not isinstance(content, str):
        raise malformed("choices[0].message.content", " OpenAI 兼容")
    return content


async def complete(
    session: aiohttp.ClientSession,
    base_url: str,
    model: str,
    api_key: str,
    messages: list[dict],
    timeout_seconds: float,
) -> str:
    # Local OpenAI-compatible servers often need no key; an empty one is simply not sent.
    headers = {"Authorization": f"Bearer {api_key}"} if api_key else {}
    body = {"model": model, "messages": messages}
    answer = await post_json(session, endpoint(base_url), body, headers, timeout_seconds)
    return reply_of(answer)

"""Speech recognition through an OpenAI-compatible POST {base_url}/audio/transcriptions (cloud and
local recognition servers alike): the WAV as multipart, the text back in {"text"}."""
from dataclasses import dataclass, field

import aiohttp

from .llm_http import malformed
from .model_client import ModelClient

DEFAULT_MODEL = "whisper-1"


@dataclass(frozen=True)
class TranscriptionLink:
    base_url: str
    model: str
    api_key: str = field(repr=False)
    language: str = ""

    @property
    def url(self) -> str:
        return self.base_url.rstrip("/") + "/audio/transcriptions"

    def headers(self) -> dict:
        return {"Authorization": f"Bearer {self.api_key}"} if self.api_key else {}


async def transcribe(client: ModelClient, link: TranscriptionLink, wav: bytes, timeout_seconds: float) -> str:
    """The text heard in `wav`; raises UpstreamError."""
    form = aiohttp.FormData()
    form.add_field("file", wav, filename="speech.wav", content_type="audio/wav")
    form.add_field("model", link.model)
    form.add_field("response_format", "json")
    if link.language:
        form.add_field("language", link.language)
    answer = await client.post(link.url, form, link, timeout_seconds)
    text = answer.get("text") if isinstance(answer, dict) else None
    if not isinstance(text, str):
        raise malformed("text", " OpenAI 兼容语音识别（/audio/transcriptions）")
    return text.strip()

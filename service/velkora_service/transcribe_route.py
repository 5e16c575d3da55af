"""POST /transcribe: a WAV body in, {"text", "engine", "seconds"} out."""
from aiohttp import web

from .http_json import json_answer
from .transcriber import Transcriber, TranscriptionError
from .wav_audio import MAX_SECONDS, AudioError, read_wav

# The longest allowed recording at 48 kHz stereo, with room for the header.
MAX_BODY_BYTES = int(MAX_SECONDS * 48000 * 2 * 2) + 4096


def transcribe_routes(transcriber: Transcriber) -> list[web.RouteDef]:
    async def transcribe(request: web.Request) -> web.Response:
        if request.content_length is not None and request.content_length > MAX_BODY_BYTES:
            return web.Response(status=413, text=f"音频太长：最长 {MAX_SECONDS:g} 秒")
        try:
            speech = read_wav(await request.read())
            transcript = await transcriber.transcribe(speech)
        except (AudioError, TranscriptionError) as error:
            return web.Response(status=error.status, text=error.text)
        return json_answer(transcript.answer())

    return [web.post("/transcribe", transcribe)]

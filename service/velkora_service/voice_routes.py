"""What the voice settings panel asks: GET /voice/devices, GET /voice/level (the microphone's level
now, 0 to 1) and POST /voice/test (records a few seconds and says what was heard)."""
import asyncio

from aiohttp import web

from .http_json import json_answer
from .mic_capture import input_devices, record
from .settings import SettingsState
from .transcriber import Transcriber, TranscriptionError
from .wav_audio import SAMPLE_BYTES, Speech, audioop

LEVEL_SECONDS = 0.15
TEST_SECONDS = 3.0
FULL_SCALE = 32768


async def _blocking(function, *args):
    return await asyncio.get_running_loop().run_in_executor(None, function, *args)


def voice_routes(settings: SettingsState, transcriber: Transcriber) -> list[web.RouteDef]:
    async def devices(_request: web.Request) -> web.Response:
        names, reason = await _blocking(input_devices)
        if not names and reason is None:
            reason = "没有找到麦克风"
        return json_answer({"devices": names, "problem": reason})

    async def level(_request: web.Request) -> web.Response:
        pcm, reason = await _blocking(record, settings.voice.input_device, LEVEL_SECONDS)
        if reason:
            return json_answer({"level": 0, "problem": reason})
        return json_answer({"level": round(audioop.rms(pcm, SAMPLE_BYTES) / FULL_SCALE, 4), "problem": None})

    async def test(_request: web.Request) -> web.Response:
        pcm, reason = await _blocking(record, settings.voice.input_device, TEST_SECONDS)
        if reason:
            return json_answer({"text": "", "engine": "", "seconds": 0, "problem": reason})
        try:
            transcript = await transcriber.transcribe(Speech(pcm))
        except TranscriptionError as error:
            return json_answer({"text": "", "engine": "", "seconds": TEST_SECONDS, "problem": error.text})
        return json_answer({**transcript.answer(), "problem": None})

    return [web.get("/voice/devices", devices), web.get("/voice/level", level), web.post("/voice/test", test)]

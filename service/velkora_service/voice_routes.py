"""What the voice settings panel asks: GET /voice/devices, GET /voice/level (the microphone's level
now, 0 to 1) and POST /voice/test (records a few seconds and says what was heard). Each answer says
why the microphone or recognition cannot be used, or null: "problem", "problem_code", "problem_detail".

The level (also as POST) and the test take the panel's voice settings as the body, so what the panel
shows is what is tried before it is saved; the saved settings fill in what the body leaves out."""
import asyncio
import dataclasses

from aiohttp import web

from .http_json import json_answer
from .mic_capture import input_devices, record
from .settings import SettingsState, VoiceSettings
from .transcriber import Transcriber, TranscriptionError
from .voice_problem import NO_MICROPHONE, problem_answer, recognition_unavailable
from .wav_audio import SAMPLE_BYTES, Speech, audioop

LEVEL_SECONDS = 0.15
TEST_SECONDS = 3.0
FULL_SCALE = 32768
PANEL_FIELDS = ("input_device", "stt_engine", "stt_base_url", "stt_api_key", "stt_model", "stt_language")


async def _blocking(function, *args):
    return await asyncio.get_running_loop().run_in_executor(None, function, *args)


def voice_routes(settings: SettingsState, transcriber: Transcriber) -> list[web.RouteDef]:
    async def shown(request: web.Request) -> VoiceSettings:
        """The saved voice settings with the panel's text fields, when the body has some, put in."""
        body = None
        if request.can_read_body:
            try:
                body = await request.json()
            except ValueError:
                pass
        given = body if isinstance(body, dict) else {}
        fields = {name: given[name] for name in PANEL_FIELDS if isinstance(given.get(name), str)}
        return dataclasses.replace(settings.voice, **fields)

    async def devices(_request: web.Request) -> web.Response:
        names, reason = await _blocking(input_devices)
        if not names and reason is None:
            reason = NO_MICROPHONE
        return json_answer({"devices": names, **problem_answer(reason)})

    async def level(request: web.Request) -> web.Response:
        pcm, reason = await _blocking(record, (await shown(request)).input_device, LEVEL_SECONDS)
        if reason:
            return json_answer({"level": 0, **problem_answer(reason)})
        return json_answer({"level": round(audioop.rms(pcm, SAMPLE_BYTES) / FULL_SCALE, 4), **problem_answer(None)})

    async def test(request: web.Request) -> web.Response:
        voice = await shown(request)
        pcm, reason = await _blocking(record, voice.input_device, TEST_SECONDS)
        if reason:
            return json_answer({"text": "", "engine": "", "seconds": 0, **problem_answer(reason)})
        try:
            transcript = await transcriber.transcribe(Speech(pcm), voice=voice)
        except TranscriptionError as error:
            problem = problem_answer(recognition_unavailable(error.text))
            return json_answer({"text": "", "engine": "", "seconds": TEST_SECONDS, **problem})
        return json_answer({**transcript.answer(), **problem_answer(None)})

    return [web.get("/voice/devices", devices), web.get("/voice/level", level), web.post("/voice/level", level),
            web.post("/voice/test", test)]

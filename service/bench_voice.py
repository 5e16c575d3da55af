#!/usr/bin/env python3
"""Measures the voice turn with a stand-in model that streams (first piece after 300 ms, then 30
pieces a second) and the offline recogniser: end of the user's speech to the first clip of the
answer (hands-free, through a PulseAudio server of its own), recognition time per second of audio,
and typed chat's delay to the first clip with the answer streamed and with it given whole.
Run with /usr/bin/python3; it starts everything it needs on 127.0.0.1."""
import argparse
import asyncio
import http.client
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import aiohttp

sys.path.insert(0, str(Path(__file__).resolve().parent / "tests"))
from fake_model import CHUNK_CHARS, FakeModel  # noqa: E402
from payloads import ai_settings, chat_body, voice_settings  # noqa: E402
from pulse_server import start_pulse  # noqa: E402
from service_process import copy_service, start_service_in  # noqa: E402

FIRST_PIECE_SECONDS = 0.3
PIECES_PER_SECOND = 30
REPLY = "[happy]It is sunny and warm today! Let's go for a walk in the park. I will bring some tea for us both."
SENTENCES = ("hello, what is the weather like today", "can you tell me a short story",
             "what time is it now in tokyo")


def speak(text: str, path: Path) -> Path:
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(path), text], check=True)
    return path


async def first_clip_after(service, start, timeout: float = 120) -> float:
    """Seconds from the moment `start()` returns (awaited) to the first tts_audio on /ws."""
    async with aiohttp.ClientSession() as session:
        socket = await session.ws_connect(f"http://127.0.0.1:{service.port}/ws")
        began = await start()
        while True:
            message = await socket.receive(timeout=timeout)
            event = json.loads(message.data)
            if event["type"] == "tts_audio":
                await socket.send_str('{"type":"tts_done"}')
                return time.monotonic() - began


def voice_turns(model: FakeModel, work: Path, rounds: int) -> list[float]:
    pulse = start_pulse(work / "pulse")
    service = start_service_in(copy_service(work / "voice-bin"), **pulse.env)
    try:
        model.answer_with(reply=REPLY, delay=FIRST_PIECE_SECONDS, pieces_per_second=PIECES_PER_SECOND)
        service.post("/set_setting", ai_settings(model, platform="ollama"))
        service.post("/set_setting", voice_settings(stt_engine="pocketsphinx", listen_mode="hands_free",
                                                    wake_word="", sleep_word="", tts_engine="espeak-ng"))
        wavs = [speak(text, work / f"said{n}.wav") for n, text in enumerate(SENTENCES)]
        time.sleep(8)  # the recogniser loads in the background once listening starts

        delays = []
        for n in range(rounds):
            async def played() -> float:
                await asyncio.to_thread(pulse.play, wavs[n % len(wavs)])
                return time.monotonic()  # paplay returns once the sound has been played
            delays.append(asyncio.run(first_clip_after(service, played)))
            time.sleep(1)
        return delays
    finally:
        service.stop()
        pulse.stop()


def transcribe(port: int, wav: bytes) -> dict:
    # Longer than the tests' client timeout: on a loaded machine the first request also loads the model.
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=300)
    try:
        connection.request("POST", "/transcribe", body=wav, headers={"Content-Type": "audio/wav"})
        return json.loads(connection.getresponse().read())
    finally:
        connection.close()


def recognition(work: Path) -> list[float]:
    service = start_service_in(copy_service(work / "stt-bin"))
    try:
        per_second = []
        for n, text in enumerate((*SENTENCES, *SENTENCES)):
            body = speak(text, work / f"stt{n}.wav").read_bytes()
            started = time.monotonic()
            answer = transcribe(service.port, body)
            took = time.monotonic() - started
            if n:  # the first one also loads the recogniser
                per_second.append(took / answer["seconds"])
        return per_second
    finally:
        service.stop()


def typed(model: FakeModel, work: Path, rounds: int, streamed: bool) -> list[float]:
    service = start_service_in(copy_service(work / f"typed-{streamed}-bin"))
    try:
        service.post("/set_setting", voice_settings(tts_engine="espeak-ng"))
        whole_seconds = FIRST_PIECE_SECONDS + (len(REPLY) / CHUNK_CHARS - 1) / PIECES_PER_SECOND
        if streamed:
            model.answer_with(reply=REPLY, delay=FIRST_PIECE_SECONDS, pieces_per_second=PIECES_PER_SECOND)
        else:  # as before streaming: the whole answer once the model has written all of it
            whole = {"model": "fake", "message": {"role": "assistant", "content": REPLY}, "done": True}
            model.answer_with(body=json.dumps(whole).encode(), delay=whole_seconds)
        delays = []
        for _ in range(rounds):
            async def asked() -> float:
                began = time.monotonic()
                asyncio.get_running_loop().run_in_executor(
                    None, service.post, "/chat", chat_body(model, "ollama", "How is the weather?"))
                return began
            delays.append(asyncio.run(first_clip_after(service, asked)))
            time.sleep(1)
        return delays
    finally:
        service.stop()


def summary(values: list[float]) -> str:
    return f"median {statistics.median(values):.2f} s, min {min(values):.2f}, max {max(values):.2f} (n={len(values)})"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    model = FakeModel().start()
    try:
        with tempfile.TemporaryDirectory() as directory:
            work = Path(directory)
            print("typed chat, answer given whole: first clip", summary(typed(model, work, args.rounds, False)))
            print("typed chat, answer streamed:    first clip", summary(typed(model, work, args.rounds, True)))
            per_second = recognition(work)
            print(f"offline recognition: median {statistics.median(per_second):.2f} s per second of audio "
                  f"(min {min(per_second):.2f}, max {max(per_second):.2f}, n={len(per_second)})")
            print("end of speech to first clip (hands-free, offline):", summary(voice_turns(model, work, args.rounds)))
    finally:
        model.stop()


if __name__ == "__main__":
    main()

"""Listening: the voice-activity detector on made-up levels, and the whole loop on a real audio stack
(a PulseAudio server of the test's own, espeak-ng speech played into it)."""
import asyncio
import json
import os
import shutil
import subprocess
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

from payloads import ai_settings, voice_settings
from pulse_server import needs_pulse, start_pulse
from test_events import listening, next_event
from velkora_service.voice_activity import SpeechEnded, SpeechStarted, VoiceActivity

FRAME_SAMPLES = 480  # 30 ms at 16 kHz


def frames(level: int, ms: int) -> list[bytes]:
    """`ms` of a square wave whose RMS is `level`."""
    pair = level.to_bytes(2, "little", signed=True) + (-level).to_bytes(2, "little", signed=True)
    one = pair * (FRAME_SAMPLES // 2)
    return [one] * (ms // 30)


def detected(*parts: list[bytes], silence_ms: int = 600) -> list[tuple[str, int]]:
    """("start", frame number) and ("end", milliseconds of audio in the utterance) as the detector says them."""
    detector, said = VoiceActivity(silence_ms), []
    for n, frame in enumerate(frame for part in parts for frame in part):
        event = detector.feed(frame)
        if isinstance(event, SpeechStarted):
            said.append(("start", n))
        elif isinstance(event, SpeechEnded):
            said.append(("end", len(event.pcm) // 32))
    return said


@pytest.mark.parametrize(
    ("parts", "silence_ms", "said"),
    [
        # 300 ms of background, 900 ms of speech, 600 ms of silence: one utterance, from 300 ms before the
        # start (90 ms into the speech) to the end of the silence.
        ((frames(50, 300), frames(3000, 900), frames(50, 600)), 600, [("start", 12), ("end", 1710)]),
        # A pause shorter than the silence setting keeps one utterance.
        ((frames(50, 300), frames(3000, 300), frames(50, 450), frames(3000, 300), frames(50, 600)), 600,
         [("start", 12), ("end", 1860)]),
        # The same pause with a shorter setting splits it in two.
        ((frames(50, 300), frames(3000, 300), frames(50, 450), frames(3000, 300), frames(50, 300)), 300,
         [("start", 12), ("end", 810), ("start", 37), ("end", 750)]),
        # A click (60 ms) is not speech; neither is quiet speech under the floor.
        ((frames(50, 300), frames(3000, 60), frames(50, 600), frames(200, 900)), 600, []),
        # Loud background: speech must stand out from it.
        ((frames(1500, 900), frames(3000, 900)), 600, []),
        ((frames(1500, 900), frames(9000, 300), frames(1500, 600)), 600, [("start", 32), ("end", 1110)]),
        # Still speaking at the end: no utterance yet.
        ((frames(50, 300), frames(3000, 900)), 600, [("start", 12)]),
    ],
    ids=["utterance", "short-pause", "split", "click-and-murmur", "loud-room", "louder-than-room", "unfinished"],
)
def test_voice_activity(parts, silence_ms, said):
    assert detected(*parts, silence_ms=silence_ms) == said


def test_audio_given_from_the_start_of_speech_on_is_the_whole_utterance():
    # What live recognition is fed (the audio at the start, then each frame up to the end) must be
    # exactly the utterance a whole recognition gets.
    detector, fed, utterances = VoiceActivity(600), [], []
    for frame in (*frames(50, 300), *frames(3000, 300), *frames(50, 200), *frames(4000, 300), *frames(50, 600)):
        event = detector.feed(frame)
        if isinstance(event, SpeechStarted):
            fed.append(event.pcm)
        elif detector.in_speech or isinstance(event, SpeechEnded):
            fed.append(frame)
        if isinstance(event, SpeechEnded):
            utterances.append(event.pcm)
    assert len(utterances) == 1 and b"".join(fed) == utterances[0]


@pytest.fixture
def pulse(tmp_path):
    server = start_pulse(tmp_path / "pulse-runtime")
    yield server
    server.stop()


needs_espeak = pytest.mark.skipif(not shutil.which("espeak-ng"), reason="espeak-ng is not installed")


def spoken_wav(tmp_path, sentence: str = "hello, what is the weather like today"):
    spoken = tmp_path / "spoken.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(spoken), sentence], check=True)
    return spoken


@needs_espeak
@needs_pulse
@pytest.mark.parametrize(
    ("sentence", "key_word"),
    # A short utterance ends moments after it starts: its words must still come, and come first.
    # pocketsphinx mishears this one's words, so only that something was heard is checked.
    [("hello, what is the weather like today", "weather"), ("what is the weather like", "")],
    ids=["sentence", "short"],
)
def test_heard_speech_is_shown_answered_and_spoken_in_order(pulse, start_service, fake_model, tmp_path, sentence,
                                                            key_word):
    spoken = spoken_wav(tmp_path, sentence)
    service = start_service(**pulse.env)
    fake_model.answer_with(reply="[happy]It is sunny! Let's go out.")
    assert service.post("/set_setting", ai_settings(fake_model, platform="ollama"))[0] == 200
    listen = voice_settings(stt_engine="pocketsphinx", listen_mode="hands_free", wake_word="", sleep_word="",
                            tts_engine="espeak-ng")
    status, answer = service.post("/set_setting", listen)
    assert status == 200, answer
    wait_for_log(service, "Listening (hands_free)")
    # What is played while the decoder loads, and for a moment after (the microphone's reader was held
    # up meanwhile), goes unheard: a short sentence would be lost whole.
    wait_for_log(service, "Offline recogniser ready")
    time.sleep(2)

    async def scenario():
        async with listening(service) as (socket,):
            await asyncio.to_thread(pulse.play, spoken)
            heard = await next_event(socket, moods=False, seconds=60)
            assert heard["type"] == "user_text" and heard["text"] and key_word in heard["text"], heard
            kinds = []
            while (event := await next_event(socket, seconds=30))["type"] != "tts_audio":
                kinds.append(event["type"])
            assert kinds == ["assistant_chunk", "assistant_chunk", "assistant_text"]
            assert event["text"] == "It is sunny!"
            (asked,) = fake_model.received
            assert asked.body["messages"][-1] == {"role": "user", "content": heard["text"]}

    asyncio.run(scenario())


@needs_espeak
@needs_pulse
def test_push_to_talk_hears_what_is_said_while_held(pulse, start_service, fake_model, tmp_path):
    spoken = spoken_wav(tmp_path)
    service = start_service(**pulse.env)
    assert service.post("/set_setting", ai_settings(fake_model))[0] == 200
    assert service.post("/set_setting", voice_settings(stt_engine="pocketsphinx", tts_engine=""))[0] == 200

    async def scenario():
        async with listening(service) as (socket,):
            await asyncio.to_thread(pulse.play, spoken)  # before the button is held: not heard
            await socket.send_str('{"type":"listen_start"}')
            await asyncio.to_thread(wait_for_log, service, "Listening (push_to_talk)")
            await asyncio.to_thread(pulse.play, spoken)
            await socket.send_str('{"type":"listen_stop"}')
            heard = await next_event(socket, seconds=60)
            assert heard["type"] == "user_text" and "weather" in heard["text"], heard
            assert [(await next_event(socket))["type"] for _ in range(2)] == ["assistant_chunk", "assistant_text"]

    asyncio.run(scenario())
    assert service.log().count("Heard ") == 1


@needs_espeak
@needs_pulse
def test_panel_lists_devices_shows_the_level_and_tests_the_microphone(pulse, start_service, tmp_path):
    spoken = spoken_wav(tmp_path)
    service = start_service(**pulse.env)
    assert service.post("/set_setting", voice_settings(stt_engine="pocketsphinx", tts_engine=""))[0] == 200
    status, text = service.request("GET", "/voice/devices")
    assert status == 200 and json.loads(text)["problem"] is None and "pulse" in json.loads(text)["devices"]
    silence = {"level": 0, "problem": None, "problem_code": None, "problem_detail": None}
    assert json.loads(service.request("GET", "/voice/level")[1]) == silence
    playing = subprocess.Popen(["paplay", "-d", "spk", str(spoken)], env={**os.environ, **pulse.env})
    try:
        status, text = service.request("POST", "/voice/test", {})
    finally:
        playing.wait(30)
    answer = json.loads(text)
    assert status == 200 and answer["problem"] is None and answer["engine"] == "pocketsphinx", answer
    # Where the 3 s window falls in the sentence depends on how fast the device opens: words, not which.
    assert answer["seconds"] == pytest.approx(3.0, abs=0.01) and answer["text"], answer


@needs_pulse
def test_panel_level_and_test_use_the_settings_it_shows_before_they_are_saved(pulse, start_service, fake_model):
    service = start_service(**pulse.env)
    assert service.post("/set_setting", voice_settings(stt_engine="pocketsphinx", tts_engine=""))[0] == 200
    status, text = service.request("POST", "/voice/level", {"input_device": "Shown Mic"})
    assert status == 200 and json.loads(text)["problem"] is None, text
    assert "Input device 'Shown Mic' not found" in service.log()  # asked for, where the saved one is the default

    fake_model.transcribe_with("heard through the endpoint")
    shown = {"stt_engine": "endpoint", "stt_base_url": fake_model.base_url("openai"), "stt_model": "shown-model"}
    status, text = service.request("POST", "/voice/test", shown)
    assert status == 200 and json.loads(text)["engine"] == "endpoint", text
    assert json.loads(text)["text"] == "heard through the endpoint"
    (request,) = fake_model.transcriptions
    assert request.body["model"] == "shown-model"
    # Nothing was saved: the stored settings still recognise offline.
    assert json.loads(service.request("POST", "/voice/test", {})[1])["engine"] == "pocketsphinx"


def test_panel_says_plainly_when_there_is_no_microphone(shared_service):
    for method, path in (("GET", "/voice/level"), ("POST", "/voice/test")):
        status, text = shared_service.request(method, path, {})
        answer = json.loads(text)
        # The Chinese text, and a code the pages show in their own language.
        assert status == 200 and answer["problem"], text
        assert answer["problem_code"] in ("no_pyaudio", "microphone_unopenable"), text


def test_panel_questions_at_once_leave_the_service_running(start_service):
    # The settings page asks for the devices and the level while a test may be asking too; PortAudio
    # set up on several threads at once used to crash the whole service.
    service = start_service()
    calls = [("GET", "/voice/devices"), ("GET", "/voice/level")] * 6
    with ThreadPoolExecutor(len(calls)) as pool:
        answers = list(pool.map(lambda call: service.request(call[0], call[1], {}), calls))
    assert [status for status, _ in answers] == [200] * len(calls), answers
    assert service.request("GET", "/voice/devices", {})[0] == 200


def wait_for_log(service, line: str, seconds: float = 30) -> None:
    deadline = time.monotonic() + seconds
    while line not in service.log():
        assert time.monotonic() < deadline, f"no {line!r} in the log:\n{service.log()[-2000:]}"
        time.sleep(0.1)

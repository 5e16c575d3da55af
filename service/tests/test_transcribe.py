"""POST /transcribe: real offline recognition of espeak-ng speech, the OpenAI-compatible endpoint
with a stand-in server, and the bodies it refuses."""
import io
import json
import shutil
import subprocess
import wave

import pytest

from fake_model import TRANSCRIPTIONS_PATH
from payloads import API_KEY, ai_settings, voice_settings

needs_espeak_and_sox = pytest.mark.skipif(
    not (shutil.which("espeak-ng") and shutil.which("sox")), reason="espeak-ng and sox are not installed"
)
SENTENCE = "hello, what is the weather like today"


def spoken_wav(tmp_path, rate: int, channels: int) -> bytes:
    """SENTENCE spoken by espeak-ng, converted by sox to `rate` Hz and `channels` channels."""
    raw, converted = tmp_path / "spoken.wav", tmp_path / "converted.wav"
    subprocess.run(["espeak-ng", "-v", "en-us", "-s", "150", "-w", str(raw), SENTENCE], check=True)
    subprocess.run(["sox", str(raw), "-r", str(rate), "-c", str(channels), "-b", "16", str(converted)], check=True)
    return converted.read_bytes()


def wav(rate: int = 16000, channels: int = 1, width: int = 2, seconds: float = 0.5) -> bytes:
    out = io.BytesIO()
    with wave.open(out, "wb") as writer:
        writer.setnchannels(channels)
        writer.setsampwidth(width)
        writer.setframerate(rate)
        writer.writeframes(b"\x01\x00" * int(rate * seconds * channels * width / 2))
    return out.getvalue()


def transcribe(service, body: bytes) -> tuple[int, str]:
    return service.request("POST", "/transcribe", body, {"Content-Type": "audio/wav"})


def wav_seconds(data: bytes) -> float:
    with wave.open(io.BytesIO(data)) as reader:
        return reader.getnframes() / reader.getframerate()


@needs_espeak_and_sox
@pytest.mark.parametrize(("rate", "channels"), [(22050, 1), (48000, 2)])
def test_offline_engine_hears_the_key_words_at_any_rate(start_service, tmp_path, rate, channels):
    service = start_service()
    body = spoken_wav(tmp_path, rate, channels)
    status, text = transcribe(service, body)
    assert status == 200, text
    answer = json.loads(text)
    assert answer["engine"] == "pocketsphinx"
    assert "weather" in answer["text"], answer
    assert answer["seconds"] == pytest.approx(wav_seconds(body), abs=0.01)
    assert service.log().count("Speech recognition engine: pocketsphinx") == 1


def test_endpoint_gets_16k_mono_wav_with_the_ai_settings_address_and_key(start_service, fake_model):
    service = start_service()
    assert service.post("/set_setting", ai_settings(fake_model))[0] == 200
    fake_model.transcribe_with("what is the weather like today")
    status, text = transcribe(service, wav(rate=44100, channels=2, seconds=1.0))
    assert (status, json.loads(text)) == (200, {"text": "what is the weather like today", "engine": "endpoint",
                                                "seconds": 1.0})
    (request,) = fake_model.transcriptions
    assert request.path == TRANSCRIPTIONS_PATH
    assert request.headers["Authorization"] == f"Bearer {API_KEY}"
    assert request.body["model"] == "whisper-1"
    with wave.open(io.BytesIO(request.body["file"])) as sent:
        assert (sent.getframerate(), sent.getnchannels(), sent.getsampwidth()) == (16000, 1, 2)
        assert sent.getnframes() == pytest.approx(16000, abs=2)


def test_own_endpoint_settings_win_and_a_failing_endpoint_falls_back_offline(start_service, fake_model):
    service = start_service()
    assert service.post("/set_setting", ai_settings(fake_model, base_url="http://127.0.0.1:9/v1"))[0] == 200
    own = voice_settings(stt_base_url=fake_model.base_url("openai"), stt_api_key="sk-own", stt_model="local-whisper",
                         stt_language="en")
    assert service.post("/set_setting", own)[0] == 200
    fake_model.transcribe_with(status=500)
    status, text = transcribe(service, wav(seconds=0.3))
    assert status == 200, text
    assert json.loads(text)["engine"] == "pocketsphinx"
    (request,) = fake_model.transcriptions
    assert request.headers["Authorization"] == "Bearer sk-own"
    assert (request.body["model"], request.body["language"]) == ("local-whisper", "en")
    assert "Transcription endpoint" in service.log() and "recognising offline instead" in service.log()


@pytest.mark.parametrize(
    ("body", "status", "says"),
    [
        (b"", 400, "音频是空的"),
        (b'{"message": "hi"}', 415, "不是 WAV 文件"),
        (wav()[:30], 415, "WAV 文件不完整"),
        (wav(width=1), 415, "8 位"),
        (wav(channels=3), 415, "3 个声道"),
        (wav(seconds=0), 400, "没有声音数据"),
        (wav(rate=8000, seconds=61), 413, "音频太长"),
    ],
    ids=["empty", "json", "truncated", "8-bit", "3-channels", "no-samples", "too-long"],
)
def test_refuses_bodies_it_cannot_recognise(shared_service, body, status, says):
    answer_status, text = transcribe(shared_service, body)
    assert answer_status == status and says in text, (answer_status, text)

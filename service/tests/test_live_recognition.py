"""Recognising an utterance while it is spoken: the offline decoder fed 30 ms at a time, in-process,
against the same recording recognised whole."""
import asyncio
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

from test_transcribe import SENTENCE, needs_espeak_and_sox, spoken_wav
from velkora_service import stt_offline
from velkora_service.live_transcription import LiveTranscription
from velkora_service.stt_offline import LiveUtterance, OfflineRecognizer, OfflineUnavailable
from velkora_service.wav_audio import read_wav

needs_offline = pytest.mark.skipif(stt_offline.missing() is not None, reason=str(stt_offline.missing()))
KEY_WORDS = ("weather", "like")
CHUNK_BYTES = 960  # 30 ms at 16 kHz, as the microphone gives them


@pytest.fixture(scope="module")
def recognizer():
    return OfflineRecognizer()  # one decoder for the module: loading it takes seconds


@pytest.fixture
def speech(tmp_path):
    return read_wav(spoken_wav(tmp_path, 22050, 1))


def heard_live(recognizer, pcm: bytes, cancel_first: bool = False) -> str:
    async def run() -> str:
        with ThreadPoolExecutor(1) as thread:
            if cancel_first:  # an utterance dropped half-way must leave the decoder usable
                dropped = LiveTranscription(recognizer, thread)
                dropped.feed(pcm[: len(pcm) // 2])
                dropped.cancel()
            live = LiveTranscription(recognizer, thread)
            for start in range(0, len(pcm), CHUNK_BYTES):
                live.feed(pcm[start:start + CHUNK_BYTES])
            return await live.finish()

    return asyncio.run(run())


@needs_offline
@needs_espeak_and_sox
@pytest.mark.parametrize("cancel_first", [False, True], ids=["live", "after-a-dropped-utterance"])
def test_words_heard_live_are_those_of_the_whole_recording(recognizer, speech, cancel_first):
    whole = recognizer.recognise(speech.pcm)
    live = heard_live(recognizer, speech.pcm, cancel_first)
    for word in KEY_WORDS:
        assert word in whole.split() and word in live.split(), (SENTENCE, whole, live)


@needs_offline
@needs_espeak_and_sox
def test_a_whole_recording_waits_for_the_utterance_heard_live(recognizer, speech):
    # POST /transcribe may come while the microphone is being recognised: one decoder, one at a time.
    utterance = LiveUtterance(recognizer)
    utterance.begin()
    whole: list[str] = []
    other = threading.Thread(target=lambda: whole.append(recognizer.recognise(speech.pcm)))
    other.start()
    for start in range(0, len(speech.pcm), CHUNK_BYTES):
        utterance.feed(speech.pcm[start:start + CHUNK_BYTES])
    assert not whole, "the whole recording used the decoder in the middle of the live utterance"
    live = utterance.finish()
    other.join(60)
    assert "weather" in live.split() and "weather" in whole[0].split(), (live, whole)


def test_without_the_recogniser_the_utterance_fails_when_its_words_are_asked(monkeypatch):
    monkeypatch.setattr(stt_offline, "missing", lambda: "没有安装 python3-pocketsphinx")
    recognizer = OfflineRecognizer()
    utterance = LiveUtterance(recognizer)
    utterance.begin()
    utterance.feed(b"\0" * CHUNK_BYTES)
    with pytest.raises(OfflineUnavailable, match="pocketsphinx"):
        utterance.finish()
    # The decoder's lock was given back: the next recognition fails the same way instead of hanging.
    done = ThreadPoolExecutor(1).submit(recognizer.recognise, b"\0" * CHUNK_BYTES)
    with pytest.raises(OfflineUnavailable):
        done.result(timeout=5)

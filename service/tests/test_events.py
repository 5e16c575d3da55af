"""The /ws channel: what a chat pushes, in which order, and how speech clips wait for tts_done."""
import asyncio
import base64
import json
import shutil
from contextlib import asynccontextmanager

import aiohttp
import pytest

from payloads import chat_body, voice_settings

needs_offline_voice = pytest.mark.skipif(
    not (shutil.which("espeak-ng") and shutil.which("lame")),
    reason="espeak-ng and lame are not installed (apt-get install espeak-ng lame)",
)
FALLBACK_LINE = "edge_tts is not installed: speaking with the offline espeak-ng + lame voice instead"
QUIET_SECONDS = 1.0  # how long "nothing more arrives" is watched for; far above a local round trip

FAKE_EDGE_TTS = '''
"""Stand-in for the online edge_tts package: the "MP3" names the voice and the text."""
class Communicate:
    def __init__(self, text, voice):
        self.text, self.voice = text, voice

    async def stream(self):
        yield {"type": "WordBoundary", "offset": 0}
        yield {"type": "audio", "data": f"FAKE-MP3 {self.voice} {self.text}".encode()}
'''


@asynccontextmanager
async def listening(service, clients: int = 1):
    async with aiohttp.ClientSession() as session:
        sockets = [await session.ws_connect(f"http://127.0.0.1:{service.port}/ws") for _ in range(clients)]
        yield sockets


async def post(service, path: str, body: dict) -> int:
    status, _ = await asyncio.to_thread(service.post, path, body)
    return status


async def next_event(socket, moods: bool = False, seconds: float = 20) -> dict:
    """The next event; mood events are passed over unless `moods`."""
    while True:
        message = await socket.receive(timeout=seconds)
        assert message.type == aiohttp.WSMsgType.TEXT, message
        event = json.loads(message.data)
        if moods or event["type"] != "mood":
            return event


async def assert_quiet(socket) -> None:
    with pytest.raises(asyncio.TimeoutError):
        await socket.receive(timeout=QUIET_SECONDS)


def is_mp3(data: bytes) -> bool:
    return data.startswith(b"ID3") or (data[0] == 0xFF and data[1] & 0xE0 == 0xE0)


def test_chat_pushes_each_sentence_with_its_mood_then_the_whole_reply_to_every_client(start_service, fake_model):
    service = start_service()
    fake_model.answer_with(reply="[happy]你好！今天天气不错。[thinking]Let's go out.")
    reply = "你好！今天天气不错。Let's go out."

    async def scenario():
        async with listening(service, clients=2) as sockets:
            assert await post(service, "/chat", chat_body(fake_model, "openai")) == 200
            for socket in sockets:
                assert [await next_event(socket, moods=True) for _ in range(7)] == [
                    {"type": "mood", "name": "happy", "text": "你好！"},
                    {"type": "assistant_chunk", "text": "你好！"},
                    {"type": "mood", "name": "happy", "text": "今天天气不错。"},
                    {"type": "assistant_chunk", "text": "今天天气不错。"},
                    {"type": "mood", "name": "thinking", "text": "Let's go out."},
                    {"type": "assistant_chunk", "text": "Let's go out."},
                    {"type": "assistant_text", "text": reply},
                ]
            await assert_quiet(sockets[0])  # voice is off until voice_settings say otherwise

    asyncio.run(scenario())


def test_bad_frames_from_the_client_are_ignored(start_service, fake_model):
    service = start_service()

    async def scenario():
        async with listening(service) as (socket,):
            for frame in ["not json", "[1, 2]", '{"no": "type"}', '{"type": "hello"}', '"tts_done"']:
                await socket.send_str(frame)
            await socket.send_bytes(b"\x00\x01")
            assert await post(service, "/chat", chat_body(fake_model, "ollama")) == 200
            assert (await next_event(socket))["type"] == "assistant_chunk"
            assert not socket.closed

    asyncio.run(scenario())


@needs_offline_voice
def test_each_clip_waits_for_tts_done_and_edge_falls_back_to_espeak_once(start_service, fake_model):
    service = start_service()
    assert service.post("/set_setting", voice_settings(tts_engine="edge_tts"))[0] == 200
    fake_model.answer_with(reply="你好！Nice to meet you.")

    async def scenario():
        async with listening(service) as (socket,):
            for _round in range(2):
                assert await post(service, "/chat", chat_body(fake_model, "openai")) == 200
                assert [(await next_event(socket))["type"] for _ in range(3)] == [
                    "assistant_chunk", "assistant_chunk", "assistant_text"]
                first = await next_event(socket)
                assert (first["type"], first["text"]) == ("tts_audio", "你好！")
                assert is_mp3(base64.b64decode(first["audio"]))
                await assert_quiet(socket)  # the next clip waits for the page to finish this one
                await socket.send_str('{"type":"tts_done"}')
                second = await next_event(socket)
                assert (second["type"], second["text"]) == ("tts_audio", "Nice to meet you.")
                assert is_mp3(base64.b64decode(second["audio"]))
                await socket.send_str('{"type":"tts_done"}')

    asyncio.run(scenario())
    assert service.log().count(FALLBACK_LINE) == 1


@needs_offline_voice
def test_a_clip_never_acknowledged_times_out_and_speech_goes_on(start_service, fake_model):
    service = start_service(VELKORA_TTS_DONE_TIMEOUT="0.3")
    assert service.post("/set_setting", voice_settings(tts_engine="espeak-ng"))[0] == 200
    fake_model.answer_with(reply="一。二。三。")

    async def scenario():
        async with listening(service) as (socket,):
            assert await post(service, "/chat", chat_body(fake_model, "ollama")) == 200
            events = [await next_event(socket) for _ in range(7)]
            assert [(event["type"], event["text"]) for event in events[4:]] == [
                ("tts_audio", "一。"), ("tts_audio", "二。"), ("tts_audio", "三。")]

    asyncio.run(scenario())
    assert FALLBACK_LINE not in service.log()


def test_edge_tts_speaks_with_the_chosen_voice_when_installed(start_service, fake_model, tmp_path):
    packages = tmp_path / "site"
    packages.mkdir()
    (packages / "edge_tts.py").write_text(FAKE_EDGE_TTS)
    service = start_service(PYTHONPATH=str(packages))
    assert service.post("/set_setting", voice_settings(voice_style="zh-CN-YunxiNeural"))[0] == 200
    fake_model.answer_with(reply="你好！")

    async def scenario():
        async with listening(service) as (socket,):
            assert await post(service, "/chat", chat_body(fake_model, "openai")) == 200
            # The clip may overtake the whole reply's text: speech starts as soon as it can.
            events = [await next_event(socket) for _ in range(3)]
            (clip,) = [event for event in events if event["type"] == "tts_audio"]
            assert base64.b64decode(clip["audio"]) == "FAKE-MP3 zh-CN-YunxiNeural 你好！".encode()

    asyncio.run(scenario())
    assert FALLBACK_LINE not in service.log()


def test_without_any_speech_engine_replies_stay_text_and_it_is_said_once(start_service, fake_model, tmp_path):
    service = start_service(PATH=str(tmp_path))  # neither espeak-ng nor lame can be found; edge_tts is absent
    status, answer = service.post("/set_setting", voice_settings())
    assert status == 200 and "语音合成不可用" in json.loads(answer)["message"]

    async def scenario():
        async with listening(service) as (socket,):
            for _round in range(2):
                assert await post(service, "/chat", chat_body(fake_model, "openai")) == 200
                assert [(await next_event(socket))["type"] for _ in range(2)] == ["assistant_chunk", "assistant_text"]
                await assert_quiet(socket)

    asyncio.run(scenario())
    assert service.log().count("No speech engine can run") == 1


@needs_offline_voice
def test_an_interrupt_drops_the_rest_of_the_reply_and_the_next_one_speaks(start_service, fake_model):
    service = start_service()
    assert service.post("/set_setting", voice_settings(tts_engine="espeak-ng"))[0] == 200

    async def scenario():
        async with listening(service) as (socket,):
            fake_model.answer_with(reply="[happy]一。二。三。")
            assert await post(service, "/chat", chat_body(fake_model, "ollama")) == 200
            while (first := await next_event(socket))["type"] != "tts_audio":
                pass
            assert first["data"] == {"reply": 1, "mood": "happy", "last": False}
            for _round in range(3):  # however often: nothing of the old reply comes back
                await socket.send_str('{"type":"interrupt"}')
                await socket.send_str('{"type":"tts_done"}')
            await assert_quiet(socket)

            fake_model.answer_with(reply="[sad]好吧。")
            assert await post(service, "/chat", chat_body(fake_model, "ollama")) == 200
            while (clip := await next_event(socket))["type"] != "tts_audio":
                pass
            assert (clip["text"], clip["data"]) == ("好吧。", {"reply": 2, "mood": "sad", "last": True})

    asyncio.run(scenario())
    assert "Interrupted: 1 reply(s) no longer spoken" in service.log()


@needs_offline_voice
@pytest.mark.parametrize("platform", ["openai", "ollama"])
def test_the_first_clip_is_sent_while_the_model_is_still_writing(start_service, fake_model, platform):
    service = start_service()
    assert service.post("/set_setting", voice_settings(tts_engine="espeak-ng"))[0] == 200
    reply = "[happy]你好！今天天气不错。[thinking]我们出去走走吧？好不好呢？"
    fake_model.answer_with(reply=reply, delay=0.2, pieces_per_second=4)  # about 6 s of writing

    async def scenario():
        async with listening(service) as (socket,):
            chat = asyncio.create_task(post(service, "/chat", chat_body(fake_model, platform)))
            events = []
            while (event := await next_event(socket, moods=True))["type"] != "tts_audio":
                events.append(event)
            assert fake_model.received[-1].finished_at is None, "the first clip came after the whole answer"
            assert (event["text"], event["data"]) == ("你好！", {"reply": 1, "mood": "happy", "last": False})
            assert events[:2] == [{"type": "mood", "name": "happy", "text": "你好！"},
                                  {"type": "assistant_chunk", "text": "你好！"}]
            assert await chat == 200

    asyncio.run(scenario())


@needs_offline_voice
@pytest.mark.parametrize(
    ("reply", "last"),
    [
        # Words after the first sentence have begun: its clip goes out at once, not after the second sentence.
        ("[happy]Hello there! It is a fine and sunny day, so let us go out for a long walk in the park.", False),
        # Only a mood tag, or white space, after it: known to be the last clip once the answer ends.
        ("[happy]Hello there! [sad]", True),
        ("[happy]Hello there!\n\n", True),
    ],
    ids=["more-words", "tag-after", "space-after"],
)
def test_a_clip_goes_out_once_it_is_known_whether_more_follows(start_service, fake_model, reply, last):
    service = start_service()
    assert service.post("/set_setting", voice_settings(tts_engine="espeak-ng"))[0] == 200
    fake_model.answer_with(reply=reply, delay=0.2, pieces_per_second=10)  # the long one: about 3 s of writing

    async def scenario():
        async with listening(service) as (socket,):
            chat = asyncio.create_task(post(service, "/chat", chat_body(fake_model, "ollama")))
            kinds = []
            while (event := await next_event(socket))["type"] != "tts_audio":
                kinds.append(event["type"])
            # The whole text may come before the clip of a one-sentence answer, the second sentence never.
            assert [kind for kind in kinds if kind != "assistant_text"] == ["assistant_chunk"]
            assert (event["text"], event["data"]["last"]) == ("Hello there!", last)
            assert await chat == 200

    asyncio.run(scenario())

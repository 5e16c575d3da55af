"""The voice panel's checks: which engine will speak, the offline voices, and a preview clip."""
import base64
import json
import shutil

import pytest

from velkora_service.speech import offline_voice_for
from velkora_service.voice_check import parse_voice_list

OFFLINE_TOOLS = shutil.which("espeak-ng") is not None and shutil.which("lame") is not None
needs_offline_voice = pytest.mark.skipif(not OFFLINE_TOOLS, reason="espeak-ng and lame are not installed")

LISTING = """Pty Language       Age/Gender VoiceName          File                 Other Languages
 5  cmn             --/M      Chinese_(Mandarin,_latin_as_English) sit/cmn              (zh-cmn 5)(zh 5)
 5  zh              --/M      chinese-mb-cn1     mb/mb-cn1
 5  yue             --/M      Chinese_(Cantonese) sit/yue              (zh-yue 5)(zh 8)
 5  yue             --/M      Chinese_(Cantonese,_latin_as_Jyutping) sit/yue-Latn-jyutping (zh-yue 5)(zh 8)
"""


def test_voice_list_keeps_espeak_voices_once_and_drops_mbrola_ones():
    assert parse_voice_list(LISTING) == ["cmn", "yue"]
    assert parse_voice_list("") == []


@pytest.mark.parametrize(
    ("text", "voice_style", "voice"),
    [
        ("你好", "", "cmn"),
        ("hello", "", "en"),
        ("你好", "yue", "yue"),
        ("hello", "en-us", "en-us"),
        ("hello", "yue", "en"),  # a Chinese voice would mangle English: the language's default speaks
        ("你好", "en-gb", "cmn"),
        ("你好", "zh-CN-XiaoxiaoNeural", "cmn"),  # an online voice means nothing offline
    ],
)
def test_offline_voice_follows_the_choice_only_in_its_language(text, voice_style, voice):
    assert offline_voice_for(text, voice_style) == voice


@needs_offline_voice
def test_offline_voice_speaks_and_is_named(shared_service):
    status, text = shared_service.post("/voice/check", {"tts_engine": "edge_tts", "language": "zh-CN"})
    answer = json.loads(text)
    assert status == 200 and answer["speaker"] == "offline" and answer["online_installed"] is False
    assert "cmn" in answer["offline_voices"]
    english = json.loads(shared_service.post("/voice/check", {"tts_engine": "", "language": "en"})[1])
    assert "en-us" in english["offline_voices"] and "cmn" not in english["offline_voices"]

    status, text = shared_service.post(
        "/voice/preview", {"tts_engine": "espeak-ng", "voice_style": "en-us", "text": "Hello there."}
    )
    answer = json.loads(text)
    assert status == 200 and answer["ok"] is True and answer["speaker"] == "offline"
    mp3 = base64.b64decode(answer["audio"])
    assert mp3[:3] == b"ID3" or mp3[0] == 0xFF
    assert 0.3 < answer["seconds"] < 5


def test_without_any_engine_the_panel_is_told_so(start_service, tmp_path):
    service = start_service(PATH=str(tmp_path))  # neither espeak-ng nor lame can be found
    answer = json.loads(service.post("/voice/check", {"tts_engine": "edge_tts", "language": "en"})[1])
    assert (answer["speaker"], answer["offline_voices"]) == ("none", [])
    answer = json.loads(service.post("/voice/preview", {"tts_engine": "", "voice_style": "", "text": "hi"})[1])
    assert answer["ok"] is False
    assert service.post("/voice/check", {"tts_engine": 3})[0] == 400

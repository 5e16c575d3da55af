"""What will speak with given voice settings, the offline voices of a language, and a sample clip
for the voice panel's preview."""
import asyncio
import base64

from .speech import SpeechEngines, SpeechError, speakable

# espeak-ng's own voices; the mbrola ones ("mb/...") need data files Debian does not install with it.
ESPEAK_LANGUAGES = {"zh-CN": "zh", "en": "en"}
LISTING_TIMEOUT_SECONDS = 5


class VoiceCheckError(Exception):
    pass


def _field(body: object, name: str) -> str:
    value = body.get(name, "") if isinstance(body, dict) else None
    if not isinstance(value, str):
        raise VoiceCheckError(f"请求体应为 JSON 对象，{name} 为字符串")
    return value


def parse_voice_list(listing: str) -> list[str]:
    """The voice ids (first "Language" column) of `espeak-ng --voices=X`, without mbrola voices."""
    voices: list[str] = []
    for line in listing.splitlines()[1:]:
        columns = line.split()
        if len(columns) >= 5 and not columns[4].startswith("mb/") and columns[1] not in voices:
            voices.append(columns[1])
    return voices


async def offline_voices(language: str) -> list[str]:
    try:
        process = await asyncio.create_subprocess_exec(
            "espeak-ng", f"--voices={ESPEAK_LANGUAGES.get(language, 'en')}",
            stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.DEVNULL,
        )
        stdout, _ = await asyncio.wait_for(process.communicate(), LISTING_TIMEOUT_SECONDS)
    except (OSError, asyncio.TimeoutError):
        return []
    return parse_voice_list(stdout.decode(errors="replace"))


def speaker(engines: SpeechEngines, tts_engine: str) -> str:
    """"online", "offline" or "none": the engine that would speak a reply now."""
    engine = engines.pick_quietly(tts_engine or "espeak-ng")
    if engine is None:
        return "none"
    return "online" if engine is engines.edge else "offline"


async def check(engines: SpeechEngines, body: object) -> dict:
    tts_engine = _field(body, "tts_engine")
    language = _field(body, "language")
    return {
        "speaker": speaker(engines, tts_engine),
        "online_installed": engines.edge.available(),
        "offline_voices": await offline_voices(language) if engines.offline.available() else [],
    }


async def preview(engines: SpeechEngines, body: object) -> dict:
    """One clip of `text` as a reply would sound, as base64 MP3 the page plays itself."""
    tts_engine = _field(body, "tts_engine")
    voice_style = _field(body, "voice_style")
    text = speakable(_field(body, "text"))
    engine = engines.pick_quietly(tts_engine or "espeak-ng")
    if engine is None or not text:
        return {"ok": False, "detail": "no speech engine can run" if engine is None else "nothing to say"}
    try:
        clip = await engines.synthesize(engine, text, voice_style)
    except SpeechError as error:
        return {"ok": False, "detail": str(error)}
    return {
        "ok": True,
        "speaker": speaker(engines, tts_engine),
        "audio": base64.b64encode(clip.mp3).decode(),
        "seconds": round(clip.seconds, 2),
    }

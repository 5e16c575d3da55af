"""Speech synthesis: text in, an MP3 clip out.

Two engines: edge_tts (online, natural voices) when that package is importable, and espeak-ng with
lame (offline, robotic but always local). The engine a user chooses falls back to the offline one
with one log line, and when neither can run we say so once and stay silent.
"""
import asyncio
import logging
import shutil
import struct
from dataclasses import dataclass
from importlib.util import find_spec

log = logging.getLogger("velkora.speech")

DEFAULT_EDGE_VOICE = "zh-CN-XiaoxiaoNeural"
EDGE_MP3_BITS_PER_SECOND = 48_000  # edge_tts's default output format, audio-24khz-48kbitrate-mono-mp3
SYNTHESIS_TIMEOUT_SECONDS = 30
_markup = str.maketrans("", "", "*#`_~>|")  # markdown marks that would otherwise be read out


class SpeechError(RuntimeError):
    """One clip could not be made; the text says which engine failed and why."""


@dataclass(frozen=True)
class Clip:
    mp3: bytes
    seconds: float  # playing time, to know how long to wait for the page to finish it


def contains_chinese(text: str) -> bool:
    return any("\u3400" <= char <= "\u9fff" or "\uf900" <= char <= "\ufaff" for char in text)


def speakable(text: str) -> str:
    return text.translate(_markup).strip()


def is_edge_voice(voice_style: str) -> bool:
    """edge_tts voices are named like "zh-CN-XiaoxiaoNeural"; anything else is an espeak-ng voice."""
    return voice_style.endswith("Neural")


def offline_voice_for(text: str, voice_style: str) -> str:
    """The chosen espeak-ng voice when it speaks the sentence's language, else that language's default."""
    chinese = contains_chinese(text)
    if voice_style and not is_edge_voice(voice_style):
        if voice_style.startswith(("cmn", "yue", "zh")) == chinese:
            return voice_style
    return "cmn" if chinese else "en"


class EdgeVoice:
    @staticmethod
    def available() -> bool:
        return find_spec("edge_tts") is not None

    async def synthesize(self, text: str, voice_style: str) -> Clip:
        import edge_tts  # loaded on first use: only a user who chose it pays for it

        audio = bytearray()
        voice = voice_style if is_edge_voice(voice_style) else DEFAULT_EDGE_VOICE
        try:
            async for chunk in edge_tts.Communicate(text, voice).stream():
                if chunk.get("type") == "audio":
                    audio += chunk["data"]
        except Exception as error:  # any failure of the online service is one failed clip, never a crash
            raise SpeechError(f"edge_tts failed: {type(error).__name__}: {error}") from None
        if not audio:
            raise SpeechError("edge_tts returned no audio")
        return Clip(bytes(audio), len(audio) * 8 / EDGE_MP3_BITS_PER_SECOND)


class OfflineVoice:
    """espeak-ng speaks to WAV, lame encodes it to MP3 (what the pages play)."""

    @staticmethod
    def missing_tools() -> list[str]:
        return [tool for tool in ("espeak-ng", "lame") if shutil.which(tool) is None]

    def available(self) -> bool:
        return not self.missing_tools()

    async def synthesize(self, text: str, voice_style: str) -> Clip:
        voice = offline_voice_for(text, voice_style)
        wav = await _run_tool(["espeak-ng", "-v", voice, "-b", "1", "--stdout", "--stdin"], text.encode())
        mp3 = await _run_tool(["lame", "--quiet", "-b", "48", "-", "-"], wav)
        return Clip(mp3, wav_seconds(wav))


async def _run_tool(command: list[str], stdin: bytes) -> bytes:
    # Text goes in on stdin, so a sentence starting with "-" is never taken for an option.
    try:
        process = await asyncio.create_subprocess_exec(
            *command, stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE, stderr=asyncio.subprocess.PIPE
        )
    except OSError as error:
        raise SpeechError(f"{command[0]} cannot run: {error.strerror or error}") from None
    try:
        stdout, stderr = await asyncio.wait_for(process.communicate(stdin), SYNTHESIS_TIMEOUT_SECONDS)
    except asyncio.TimeoutError:
        process.kill()
        await process.wait()
        raise SpeechError(f"{command[0]} took longer than {SYNTHESIS_TIMEOUT_SECONDS} s") from None
    if process.returncode != 0 or not stdout:
        last_line = stderr.decode(errors="replace").strip().splitlines()[-1:] or ["no output"]
        raise SpeechError(f"{command[0]} failed (exit code {process.returncode}): {last_line[0]}")
    return stdout


def wav_seconds(wav: bytes) -> float:
    """Playing time of a PCM WAV; counts the bytes present, since espeak-ng's --stdout header has no real size."""
    fmt = wav.find(b"fmt ")
    data = wav.find(b"data")
    if fmt < 0 or data < 0:
        raise SpeechError("espeak-ng did not produce a WAV file")
    (byte_rate,) = struct.unpack_from("<I", wav, fmt + 16)
    return max(len(wav) - (data + 8), 0) / byte_rate if byte_rate else 0.0


class SpeechEngines:
    """Picks the engine for a chosen tts_engine, logging each fallback or absence once, not per clip."""

    def __init__(self):
        self.edge = EdgeVoice()
        self.offline = OfflineVoice()
        self._said: set[str] = set()

    def _say_once(self, message: str) -> None:
        if message not in self._said:
            self._said.add(message)
            log.warning("%s", message)

    def _choose(self, tts_engine: str):
        """(engine or None, whether the choice fell back from edge_tts to the offline voice)."""
        if tts_engine == "edge_tts" and self.edge.available():
            return self.edge, False
        if self.offline.available():
            return self.offline, tts_engine == "edge_tts"
        return None, False

    def _missing(self, tts_engine: str, edge_missing: str, offline_missing: str) -> str:
        missing = offline_missing.format(", ".join(self.offline.missing_tools()))
        return f"{edge_missing}{missing}" if tts_engine == "edge_tts" else missing

    def pick_quietly(self, tts_engine: str):
        """The engine that would speak for `tts_engine`, or None, without a log line."""
        return self._choose(tts_engine)[0]

    def pick(self, tts_engine: str):
        """The engine to use, or None (after one log line) when nothing can speak."""
        engine, fell_back = self._choose(tts_engine)
        if fell_back:
            self._say_once("edge_tts is not installed: speaking with the offline espeak-ng + lame voice instead")
        if engine is None:
            why = self._missing(tts_engine, "edge_tts is not installed and ", "the offline voice needs {}")
            self._say_once(f"No speech engine can run ({why}): replies are not spoken")
        return engine

    def describe(self, tts_engine: str) -> str:
        """One phrase for the user about what will speak, without logging."""
        if tts_engine == "":
            return "语音合成：未选择"
        engine, fell_back = self._choose(tts_engine)
        if engine is None:
            return "语音合成不可用：" + self._missing(tts_engine, "edge_tts 未安装，也", "缺少 {}")
        if engine is self.edge:
            return "语音合成：edge_tts"
        return "语音合成：" + ("edge_tts 未安装，" if fell_back else "") + "使用离线 espeak-ng"

    async def synthesize(self, engine, text: str, voice_style: str) -> Clip:
        """A clip from `engine`; an online failure falls back to the offline voice for this clip."""
        try:
            return await engine.synthesize(text, voice_style)
        except SpeechError as error:
            if engine is self.offline or not self.offline.available():
                raise
            log.warning("%s: this clip uses the offline espeak-ng + lame voice", error)
            return await self.offline.synthesize(text, voice_style)

"""A WAV body checked and brought to what the recognisers take: 16 kHz mono 16-bit PCM."""
import io
import warnings
import wave
from dataclasses import dataclass

with warnings.catch_warnings():  # deprecated from Python 3.11 on, and still the stdlib's resampler here
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop

RATE = 16000
SAMPLE_BYTES = 2
MAX_SECONDS = 60.0


class AudioError(ValueError):
    """A body that cannot be recognised: answer with `status` and the text."""

    def __init__(self, status: int, text: str):
        super().__init__(text)
        self.status = status
        self.text = text


@dataclass(frozen=True)
class Speech:
    """16 kHz mono 16-bit little-endian samples."""

    pcm: bytes

    @property
    def seconds(self) -> float:
        return len(self.pcm) / (SAMPLE_BYTES * RATE)

    def wav(self) -> bytes:
        return wav_bytes(self.pcm, RATE)


def wav_bytes(pcm: bytes, rate: int, channels: int = 1) -> bytes:
    out = io.BytesIO()
    with wave.open(out, "wb") as writer:
        writer.setnchannels(channels)
        writer.setsampwidth(SAMPLE_BYTES)
        writer.setframerate(rate)
        writer.writeframes(pcm)
    return out.getvalue()


def to_speech(pcm: bytes, rate: int, channels: int) -> Speech:
    """Any 16-bit PCM as 16 kHz mono."""
    if channels == 2:
        pcm = audioop.tomono(pcm, SAMPLE_BYTES, 0.5, 0.5)
    if rate != RATE:
        pcm, _ = audioop.ratecv(pcm, SAMPLE_BYTES, 1, rate, RATE, None)
    return Speech(pcm)


def read_wav(data: bytes, max_seconds: float = MAX_SECONDS) -> Speech:
    """The speech in a WAV file; raises AudioError saying what is wrong with it."""
    if not data:
        raise AudioError(400, "音频是空的：请发送 16 位 PCM 的 WAV 文件")
    try:
        with wave.open(io.BytesIO(data)) as reader:
            channels, width, rate, frames = reader.getnchannels(), reader.getsampwidth(), reader.getframerate(), \
                reader.getnframes()
            pcm = reader.readframes(frames)
    except wave.Error as error:
        if "unknown format" in str(error):
            raise AudioError(415, "只支持 16 位 PCM 的 WAV 文件（这个文件是压缩或浮点格式）") from None
        raise AudioError(415, "不是 WAV 文件：请发送 16 位 PCM 的 WAV 文件") from None
    except EOFError:
        raise AudioError(415, "WAV 文件不完整：请发送完整的 16 位 PCM WAV 文件") from None
    if width != SAMPLE_BYTES:
        raise AudioError(415, f"只支持 16 位 PCM 的 WAV 文件（这个文件是 {width * 8} 位）")
    if channels not in (1, 2):
        raise AudioError(415, f"只支持单声道或立体声的 WAV 文件（这个文件有 {channels} 个声道）")
    if rate <= 0:
        raise AudioError(415, "WAV 文件的采样率无效")
    if frames == 0 or not pcm:
        raise AudioError(400, "音频是空的：WAV 文件里没有声音数据")
    seconds = frames / rate
    if seconds > max_seconds:
        raise AudioError(413, f"音频太长（{seconds:.1f} 秒）：最长 {max_seconds:g} 秒")
    return to_speech(pcm[: len(pcm) - len(pcm) % (width * channels)], rate, channels)

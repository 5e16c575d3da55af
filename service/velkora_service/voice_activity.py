"""An energy-based voice-activity detector for 16 kHz mono 16-bit frames: speech starts when the
level stays above the background for a moment, and the utterance ends after a stretch of silence."""
import collections
from dataclasses import dataclass

from .wav_audio import RATE, SAMPLE_BYTES, audioop

START_MS = 90  # this much loud audio in a row starts an utterance: clicks and pops do not
PREROLL_MS = 300  # kept from before the start, so the first sound of a word is not cut off
MIN_LEVEL = 300  # RMS below this is never speech (16-bit samples)
NOISE_FACTOR = 3.0  # speech is this many times louder than the background
MAX_SECONDS = 30.0


@dataclass(frozen=True)
class SpeechStarted:
    pcm: bytes  # the utterance so far: the pre-roll and the frames that started it


@dataclass(frozen=True)
class SpeechEnded:
    pcm: bytes


def frame_ms(frame: bytes) -> float:
    return len(frame) / SAMPLE_BYTES / RATE * 1000


class VoiceActivity:
    def __init__(self, silence_ms: int = 600):
        self._silence_ms = silence_ms
        self._noise: float | None = None  # the background level
        self._preroll: collections.deque[bytes] = collections.deque()
        self._loud_ms = 0.0
        self._quiet_ms = 0.0
        self._utterance: list[bytes] | None = None

    @property
    def in_speech(self) -> bool:
        return self._utterance is not None

    def level(self, frame: bytes) -> int:
        return audioop.rms(frame, SAMPLE_BYTES)

    def feed(self, frame: bytes) -> SpeechStarted | SpeechEnded | None:
        """What this frame changes: speech started, an utterance ended (its audio), or nothing."""
        level, ms = self.level(frame), frame_ms(frame)
        if self._noise is None:  # the first frame is taken for the room's background
            self._noise = level
        loud = level > max(MIN_LEVEL, self._noise * NOISE_FACTOR)
        if self._utterance is None:
            return self._while_quiet(frame, level, ms, loud)
        self._utterance.append(frame)
        self._quiet_ms = 0 if loud else self._quiet_ms + ms
        spoken_seconds = sum(map(len, self._utterance)) / SAMPLE_BYTES / RATE
        if self._quiet_ms >= self._silence_ms or spoken_seconds >= MAX_SECONDS:
            pcm, self._utterance = b"".join(self._utterance), None
            self._loud_ms = self._quiet_ms = 0
            return SpeechEnded(pcm)
        return None

    def _while_quiet(self, frame: bytes, level: int, ms: float, loud: bool) -> SpeechStarted | None:
        self._preroll.append(frame)
        while len(self._preroll) * ms > PREROLL_MS:
            self._preroll.popleft()
        if not loud:
            self._loud_ms = 0
            # The background level follows the room slowly, and only while nobody speaks.
            self._noise = 0.95 * self._noise + 0.05 * level
            return None
        self._loud_ms += ms
        if self._loud_ms < START_MS:
            return None
        self._utterance = list(self._preroll)
        self._preroll.clear()
        self._quiet_ms = 0
        return SpeechStarted(b"".join(self._utterance))

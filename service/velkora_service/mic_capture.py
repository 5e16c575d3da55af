"""The microphone through PortAudio (python3-pyaudio): 16 kHz mono 16-bit frames read on a thread of
its own and handed to a callback. Failures are values: start() says why it could not open."""
import logging
import threading
import time
from collections.abc import Callable
from importlib.util import find_spec

from .voice_problem import NO_PYAUDIO, VoiceProblem, cannot_open
from .wav_audio import RATE

log = logging.getLogger("velkora.microphone")

FRAME_SAMPLES = 480  # 30 ms
# PortAudio's set-up and tear-down are not thread-safe: the panel's level and device questions run
# on executor threads, beside the listener's reader, and together they crashed the process.
_portaudio_lock = threading.Lock()


def _portaudio():
    import pyaudio

    return pyaudio


def input_devices() -> tuple[list[str], VoiceProblem | None]:
    """The names of the capture devices, and why there are none when PortAudio cannot be used."""
    if find_spec("pyaudio") is None:
        return [], NO_PYAUDIO
    pyaudio = _portaudio()
    with _portaudio_lock:
        audio = pyaudio.PyAudio()
        try:
            infos = [audio.get_device_info_by_index(n) for n in range(audio.get_device_count())]
        finally:
            audio.terminate()
    return [info["name"] for info in infos if info.get("maxInputChannels", 0) > 0], None


def record(device_name: str, seconds: float) -> tuple[bytes, VoiceProblem | None]:
    """`seconds` of 16 kHz mono audio from the device (blocking: call it from an executor), or why not."""
    frames: list[bytes] = []
    capture = MicCapture(device_name, frames.append)
    reason = capture.start()
    if reason:
        return b"", reason
    try:
        wanted = int(seconds * RATE * 2)
        deadline = time.monotonic() + seconds + 2
        while sum(map(len, frames)) < wanted and time.monotonic() < deadline:
            time.sleep(0.02)
    finally:
        capture.stop()
    return b"".join(frames)[:wanted], None


class MicCapture:
    def __init__(self, device_name: str, on_frame: Callable[[bytes], None]):
        self._device_name = device_name
        self._on_frame = on_frame
        self._running = threading.Event()
        self._thread: threading.Thread | None = None

    def start(self) -> VoiceProblem | None:
        """Opens the device (the named one, else the default) and starts reading; why not, or None."""
        if find_spec("pyaudio") is None:
            return NO_PYAUDIO
        pyaudio = _portaudio()
        with _portaudio_lock:
            audio = pyaudio.PyAudio()
            try:
                stream = audio.open(format=pyaudio.paInt16, channels=1, rate=RATE, input=True,
                                    frames_per_buffer=FRAME_SAMPLES, input_device_index=self._device_index(audio))
            except (OSError, ValueError) as error:
                audio.terminate()
                return cannot_open(error)
        self._running.set()
        self._thread = threading.Thread(target=self._read, args=(audio, stream), name="microphone", daemon=True)
        self._thread.start()
        return None

    def stop(self) -> None:
        self._running.clear()
        if self._thread:
            self._thread.join(2)
            self._thread = None

    def _device_index(self, audio) -> int | None:
        if not self._device_name:
            return None
        for n in range(audio.get_device_count()):
            info = audio.get_device_info_by_index(n)
            if info["name"] == self._device_name and info.get("maxInputChannels", 0) > 0:
                return n
        log.warning("Input device %r not found: using the default one", self._device_name)
        return None

    def _read(self, audio, stream) -> None:
        try:
            while self._running.is_set():
                self._on_frame(stream.read(FRAME_SAMPLES, exception_on_overflow=False))
        except OSError as error:
            log.error("Microphone stopped: %s", error)
        finally:
            with _portaudio_lock:
                stream.close()
                audio.terminate()

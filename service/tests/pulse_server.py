"""A PulseAudio server of the test's own, with no sound card: a null sink "spk" whose monitor is the
default source, so whatever is played into the sink is what a program recording the default hears."""
import os
import shutil
import subprocess
import time
from dataclasses import dataclass
from importlib.util import find_spec
from pathlib import Path

import pytest

MISSING = [name for name, found in (("pulseaudio", shutil.which("pulseaudio")), ("pactl", shutil.which("pactl")),
                                    ("paplay", shutil.which("paplay")), ("python3-pyaudio", find_spec("pyaudio")))
           if not found]
needs_pulse = pytest.mark.skipif(bool(MISSING), reason=f"not installed: {', '.join(MISSING)}")


@dataclass
class PulseServer:
    process: subprocess.Popen
    runtime_dir: Path

    @property
    def env(self) -> dict:
        return {"XDG_RUNTIME_DIR": str(self.runtime_dir), "PULSE_SERVER": f"unix:{self.runtime_dir}/pulse/native"}

    def run(self, *args: str) -> None:
        subprocess.run(args, check=True, env={**os.environ, **self.env}, capture_output=True, timeout=30)

    def play(self, wav: Path) -> None:
        """Plays `wav` into the sink, and returns once it has been played."""
        self.run("paplay", "-d", "spk", str(wav))

    def stop(self) -> None:
        self.process.terminate()
        self.process.wait(10)


def start_pulse(runtime_dir: Path) -> PulseServer:
    runtime_dir.mkdir(parents=True, exist_ok=True)
    runtime_dir.chmod(0o700)
    env = {**os.environ, "XDG_RUNTIME_DIR": str(runtime_dir), "HOME": str(runtime_dir)}
    process = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
         "-L", "module-native-protocol-unix", "-L", "module-null-sink sink_name=spk"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    )
    server = PulseServer(process, runtime_dir)
    deadline = time.monotonic() + 15
    while not (runtime_dir / "pulse" / "native").exists():
        if process.poll() is not None or time.monotonic() > deadline:
            server.stop()
            raise AssertionError("PulseAudio did not start")
        time.sleep(0.1)
    server.run("pactl", "set-default-source", "spk.monitor")
    return server

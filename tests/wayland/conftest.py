"""Harness for the desktop shell as a native Wayland client, on headless compositors.

Two compositors, each in a private runtime directory with its own D-Bus session bus: Debian's
sway (wlroots, headless backend, software rendering), which offers the layer-shell protocol and
refuses to run as root (so it runs as nobody when the tests run as root), and Debian's weston
(headless backend), which does not offer layer-shell. The application runs from a private copy of
the executable with `--wayland`, WAYLAND_DISPLAY pointing at the compositor and no X display.
"""

import os
import shutil
import signal
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from free_port import free_port  # noqa: E402  (found through the path above)
from nobody import NOBODY, directory_nobody_reaches  # noqa: E402
from output_lines import OutputLines  # noqa: E402
from stored_settings import store_setting  # noqa: E402
from tray_menu import TrayMenu  # noqa: E402
from waiting import wait_until  # noqa: E402

WAIT_TIMEOUT = 30.0


class Compositor:
    def __init__(self, name, runtime: Path, command, env, own_dir=None):
        self.name = name
        self.own_dir = own_dir  # made for this compositor alone; removed when it stops
        self.runtime = runtime
        self.log = open(runtime.parent / f"{name}.log", "w")
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=runtime.parent, start_new_session=True)
        self.socket = wait_until(self._socket, f"{name}'s Wayland socket", WAIT_TIMEOUT)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.bus_process = bus
        self.bus = bus.stdout.readline().strip()

    def _socket(self):
        log = self.runtime.parent / f"{self.name}.log"
        assert self.process.poll() is None, f"{self.name} ended: {log.read_text()}"
        sockets = [p.name for p in self.runtime.glob("wayland-*") if not p.name.endswith(".lock")]
        return sockets[0] if sockets else None

    def env(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env["WAYLAND_DISPLAY"] = self.socket
        env["XDG_RUNTIME_DIR"] = str(self.runtime)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return env

    def run(self, *command, check=True):
        """Runs a command in the session (its bus, its display); returns what it printed."""
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True, timeout=30)
        if check:
            assert result.returncode == 0, f"{command}: {result.stderr}"
        return result.stdout

    def stop(self):
        # The compositor runs in a session of its own, which we started: end it whole (runuser
        # passes no signal on to sway).
        os.killpg(self.process.pid, signal.SIGTERM)
        self.bus_process.terminate()
        for process in (self.process, self.bus_process):
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        self.log.close()
        if self.own_dir:
            shutil.rmtree(self.own_dir, ignore_errors=True)


def start_sway(root: Path):
    own_dir = None
    if os.geteuid() == 0:
        # sway refuses to run as root: it runs as the user nobody.
        root = own_dir = directory_nobody_reaches("velkora-sway-")
    runtime = root / "rt"
    runtime.mkdir(mode=0o700)
    config = root / "sway.conf"
    config.write_text("output HEADLESS-1 resolution 1920x1080\n")
    env = dict(os.environ, XDG_RUNTIME_DIR=str(runtime), WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
               WLR_RENDERER="pixman", HOME=str(root))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    command = ["sway", "--config", str(config)]
    if os.geteuid() == 0:
        for path in (root, runtime, config):
            os.chown(path, NOBODY, NOBODY)
        command = ["runuser", "-u", "nobody", "--", *command]
    return Compositor("sway", runtime, command, env, own_dir)


def start_weston(root: Path):
    runtime = root / "rt"
    runtime.mkdir(mode=0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=str(runtime))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return Compositor("weston", runtime, ["weston", "--backend=headless-backend.so", "--socket=wayland-1",
                                          "--idle-time=0", "--width=1920", "--height=1080"], env)


class WaylandApp:
    """One running copy, from its own directory with the companion service beside it (as the build
    lays it out), on a compositor."""

    def __init__(self, compositor: Compositor, root: Path, executable: Path):
        self.compositor = compositor
        self.exe = root / "app" / "velkora"
        self.exe.parent.mkdir(parents=True)
        shutil.copy2(executable, self.exe)
        shutil.copytree(executable.parent / "bin", self.service_dir,
                        ignore=shutil.ignore_patterns("__pycache__", "python.log", "chat_history.db"))
        store_setting(self.exe.parent / "velkora.db", "backend_settings", {"port": free_port()})
        self.output = OutputLines()
        env = compositor.env()
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"  # GTK and WebKit keep theirs on purpose
        env["PATH"] = "/usr/bin:" + env.get("PATH", "")  # the service runs on Debian's python3 (aiohttp)
        self.process = subprocess.Popen([str(self.exe), "--wayland"], cwd=self.exe.parent, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, encoding="utf-8", errors="replace")
        self.output.follow(self.process)

    @property
    def service_dir(self):
        return self.exe.parent / "bin"

    def tray(self):
        return TrayMenu(self.compositor.run, self.process.pid)

    @property
    def lines(self):
        return self.output.lines

    def wait_for_line(self, text, timeout=WAIT_TIMEOUT):
        self.output.wait_for(text, timeout, self.process)

    def count(self, text):
        return self.output.count(text)

    def stop(self):
        """Ends it as a session does at logout; it must exit cleanly."""
        if self.process.poll() is None:
            self.process.terminate()
        try:
            code = self.process.wait(WAIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError(f"still running after SIGTERM; output: {self.lines}")
        assert code == 0, f"exit code {code}; output: {self.lines}"


@pytest.fixture(scope="session")
def velkora_exe():
    exe = Path(os.environ.get("VELKORA_EXE", Path(__file__).resolve().parents[2] / "build" / "velkora"))
    if not exe.is_file():
        pytest.fail(f"no executable at {exe}: build it, or set VELKORA_EXE", pytrace=False)
    return exe


@pytest.fixture(params=["sway", "weston"])
def session(request, tmp_path, velkora_exe):
    """A compositor with the application started on it."""
    tools = {"sway": ("sway", "swaymsg", "runuser"), "weston": ("weston",)}[request.param]
    missing = [tool for tool in (*tools, "dbus-daemon") if shutil.which(tool) is None]
    if missing:
        pytest.fail(f"Wayland tests need {', '.join(missing)}: run scripts/install-deps.sh", pytrace=False)
    compositor = (start_sway if request.param == "sway" else start_weston)(tmp_path)
    try:
        app = WaylandApp(compositor, tmp_path, velkora_exe)
        try:
            yield compositor, app
        finally:
            app.stop()
    finally:
        compositor.stop()

"""Harness for the desktop shell on a real X server.

A session gets its own Xvfb screen of 1920 x 1080 (a free display number), a window manager on it
(openbox: it draws frames, keeps windows above and answers close requests, as a desktop would)
and its own D-Bus session bus (the tray menu is reached over it). The screen has no compositor,
except while a test starts one to see through the transparent window. The application runs from a
private copy of the executable, as the black-box tests do, with DISPLAY pointing at that screen.

Missing tools fail the run instead of skipping it: scripts/install-deps.sh installs them all.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "support"))
from free_port import free_port  # noqa: E402  (found through the path above)
from output_lines import OutputLines  # noqa: E402
from page_inspector import PageInspector  # noqa: E402
from tray_menu import TrayMenu  # noqa: E402
from waiting import wait_until  # noqa: E402
START_TIMEOUT = 60.0  # a sanitized build starting WebKit on a busy machine
WAIT_TIMEOUT = 20.0
TOOLS = ("Xvfb", "openbox", "xcompmgr", "xdotool", "xprop", "xwininfo", "wmctrl", "xmessage", "import", "gdbus",
         "dbus-daemon")


class Desktop:
    """The X screen with its window manager and session bus."""

    def __init__(self, display: str, bus: str, shots: Path):
        self.display = display
        self.bus = bus
        self.shots = shots

    def env(self):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        # Window titles follow the locale; these tests expect the English ones.
        for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE"):
            env.pop(name, None)
        env["LANG"] = "C.UTF-8"
        env["DISPLAY"] = self.display
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return env

    def run(self, *command, check=True):
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True, timeout=30)
        if check:
            assert result.returncode == 0, f"{command}: {result.stderr}"
        return result.stdout

    def windows_titled(self, title):
        """Ids of top-level windows whose title is exactly `title` (other programs' windows)."""
        found = self.run("xdotool", "search", "--name", f"^{re.escape(title)}$", check=False)
        return [int(line) for line in found.split()]

    def windows_in_role(self, role):
        """Ids of the application's windows whose role is `role`: its window label, as titles
        follow the language and several windows share one."""
        found = self.run("xdotool", "search", "--classname", "^velkora$", check=False)
        return [int(line) for line in found.split()
                if f'WM_WINDOW_ROLE(STRING) = "{role}"' in self.prop(int(line), "WM_WINDOW_ROLE")]

    def window(self, role):
        """The application's one window in `role`; fails when there is none or several."""
        return self._one(self.windows_in_role, role)

    def window_titled(self, title):
        """Another program's one window titled `title`."""
        return self._one(self.windows_titled, title)

    @staticmethod
    def _one(find, key):
        ids = wait_until(lambda: find(key), f"a window {key!r}")
        assert len(ids) == 1, f"windows {key!r}: {ids}"
        return ids[0]

    def title(self, window_id):
        return self.run("xdotool", "getwindowname", str(window_id)).rstrip("\n")

    def geometry(self, window_id):
        """x, y (absolute, of the client area), width, height and whether it is mapped."""
        def read():
            # While the window manager unmaps or reparents the window, its frame may vanish
            # between xwininfo's requests ("Bad Drawable"): read again.
            result = subprocess.run(("xwininfo", "-id", str(window_id)), env=self.env(),
                                    capture_output=True, text=True, timeout=30)
            return result.stdout if result.returncode == 0 else None

        info = wait_until(read, f"xwininfo of window {window_id:#x}", timeout=5.0)

        def field(name):
            return re.search(rf"{name}:\s+(\S+)", info).group(1)

        return {
            "x": int(field("Absolute upper-left X")),
            "y": int(field("Absolute upper-left Y")),
            "width": int(field("Width")),
            "height": int(field("Height")),
            "mapped": field("Map State") == "IsViewable",
        }

    def prop(self, window_id, name):
        return self.run("xprop", "-id", str(window_id), name, check=False)

    def stacking(self):
        """Managed windows, bottom to top."""
        text = self.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(value, 16) for value in re.findall(r"0x[0-9a-f]+", text)]

    def screenshot(self, name):
        path = self.shots / f"{name}.png"
        self.run("import", "-window", "root", str(path))
        return path

    def drawn(self, window_id):
        """Whether the window shows anything but one flat colour (its page has painted)."""
        spread = self.run("import", "-window", str(window_id), "-format", "%[fx:standard_deviation]", "info:-")
        return float(spread) > 0

    def pixel(self, x, y):
        """The colour on screen at (x, y), as ImageMagick names it."""
        return self.run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-format", "%[pixel:p{0,0}]", "info:-")


class DesktopApp:
    """One running copy on the desktop, from its own install directory."""

    def __init__(self, desktop: Desktop, root: Path, executable: Path, before_start=None, extra_env=None):
        self.desktop = desktop
        self.extra_env = extra_env or {}
        self.exe = root / "app" / "velkora"
        self.exe.parent.mkdir(parents=True)
        shutil.copy2(executable, self.exe)
        (root / "rt").mkdir(mode=0o700)
        (root / "data").mkdir()
        self.root = root
        if before_start:
            before_start(self)
        self.output = OutputLines()
        self.tray = None
        self.start()

    @property
    def lines(self):
        return self.output.lines

    @property
    def database(self):
        return self.exe.parent / "velkora.db"

    def start(self):
        """Starts the copy (again), with its output collected afresh, and waits until its character
        window and tray icon are there."""
        self.process = self.launch(stdout=subprocess.PIPE)
        self.output.follow(self.process)
        self.tray = None
        try:
            self.desktop.window("main")
            self.tray = TrayMenu(self.desktop.run, self.process.pid)
        except BaseException:
            self.process.kill()
            raise

    def quit(self):
        """Quits through the tray's quit entry; the exit code must be 0."""
        self.tray.choose("退出")
        try:
            code = self.process.wait(WAIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError(f"still running after the tray's quit; output: {self.lines}")
        assert code == 0, f"exit code {code} after the tray's quit; output: {self.lines}"

    def env(self):
        env = self.desktop.env()
        env["XDG_RUNTIME_DIR"] = str(self.root / "rt")
        env["XDG_DATA_HOME"] = str(self.root / "data")
        env["XDG_CONFIG_HOME"] = str(self.root / "config")
        # GTK, fontconfig and WebKit keep allocations for the life of the process on purpose;
        # leak reports at exit would be about them, not about this program.
        env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"
        env.update(self.extra_env)
        return env

    def launch(self, **streams):
        return subprocess.Popen([str(self.exe)], cwd=self.exe.parent, env=self.env(), stdin=subprocess.DEVNULL,
                                text=True, encoding="utf-8", errors="replace", **streams)

    def wait_for_line(self, text, timeout=WAIT_TIMEOUT):
        self.output.wait_for(text, timeout, self.process)

    def count(self, text):
        return self.output.count(text)


def inspected_app(desktop: Desktop, root: Path, executable: Path):
    """A running copy whose pages WebKit's remote inspector reaches, and that inspector."""
    port = free_port()
    app = DesktopApp(desktop, root, executable, extra_env={"WEBKIT_INSPECTOR_HTTP_SERVER": f"127.0.0.1:{port}"})
    return app, PageInspector(port)


@pytest.fixture(scope="session")
def desktop(tmp_path_factory):
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        pytest.fail(f"desktop tests need {', '.join(missing)}: run scripts/install-deps.sh", pytrace=False)
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as pipe:
        number = pipe.readline().strip()
    assert number, "Xvfb did not start"
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    shots = Path(os.environ.get("VELKORA_SCREENSHOTS", tmp_path_factory.mktemp("screenshots")))
    shots.mkdir(parents=True, exist_ok=True)
    screen = Desktop(f":{number}", address, shots)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=screen.env(),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in screen.run("xprop", "-root", check=False),
               "the window manager")
    yield screen
    for process in (wm, bus, xvfb):
        process.terminate()
        process.wait(10)


@pytest.fixture(scope="session")
def velkora_exe():
    exe = Path(os.environ.get("VELKORA_EXE", REPO / "build" / "velkora"))
    if not exe.is_file():
        pytest.fail(f"no executable at {exe}: build it, or set VELKORA_EXE", pytrace=False)
    return exe


@pytest.fixture(scope="module")
def desktop_app(desktop, tmp_path_factory, velkora_exe):
    """One copy for the module; it must end with exit code 0 through the tray's quit entry."""
    app = DesktopApp(desktop, tmp_path_factory.mktemp("desktop"), velkora_exe)
    yield app
    if app.process.poll() is None:
        app.quit()

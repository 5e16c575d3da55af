"""Harness for driving the real executable through its web shell.

Each run gets its own install: a copy of the executable in a temporary directory (the database
is created beside it) with private XDG_RUNTIME_DIR and XDG_DATA_HOME, started with --web.
HTTP goes through http.client, which sends paths and headers exactly as written; the bridge is an
aiohttp WebSocket driven from one event-loop thread shared by the whole session.
"""

import asyncio
import http.client
import json
import os
import re
import shutil
import subprocess
import threading
import time
from dataclasses import dataclass
from pathlib import Path

import socket
import stat
import urllib.request
from dataclasses import field

import aiohttp
import pytest

START_TIMEOUT = 15.0
READY_TIMEOUT = 20.0  # a silent service is taken as ready after 10 s; more here for a busy machine
LINK_ENDED = ("WebSocket 连接关闭", "WebSocket 连接结束", "WebSocket 错误: ")  # the reader's last words
EXIT_TIMEOUT = 15.0
ANSWER_TIMEOUT = 15.0
WAIT_TIMEOUT = 5.0

URL_LINE = re.compile(r"^Web shell: http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64})$")
REPO = Path(__file__).resolve().parents[2]


# --- one event loop for every bridge -------------------------------------------------------------

class EventLoopThread:
    def __init__(self):
        self.loop = asyncio.new_event_loop()
        self._thread = threading.Thread(target=self.loop.run_forever, name="bridge-loop", daemon=True)
        self._thread.start()

    def run(self, coro, timeout=ANSWER_TIMEOUT):
        return asyncio.run_coroutine_threadsafe(coro, self.loop).result(timeout)

    def close(self):
        self.loop.call_soon_threadsafe(self.loop.stop)
        self._thread.join(5)


class Bridge:
    """One page's bridge connection. Answers are matched to calls by id; anything else (answers
    with "id": null, answers to no pending call, events) is kept in `stray`."""

    def __init__(self, loop: EventLoopThread, url: str):
        self._loop = loop
        self._next_id = 0
        self._pending = {}
        self.stray = []
        self.close_code = None
        loop.run(self._open(url))

    async def _open(self, url):
        self._session = aiohttp.ClientSession()
        try:
            self._ws = await self._session.ws_connect(url, max_msg_size=0, autoping=True)
        except BaseException:
            await self._session.close()
            raise
        self._strays = asyncio.Queue()
        self._reader = asyncio.create_task(self._read())

    async def _read(self):
        try:
            async for message in self._ws:
                if message.type != aiohttp.WSMsgType.TEXT:
                    continue
                answer = json.loads(message.data)
                future = self._pending.pop(answer.get("id"), None)
                if future is not None and not future.done():
                    future.set_result(answer)
                else:
                    self.stray.append(answer)
                    self._strays.put_nowait(answer)
        finally:
            self.close_code = self._ws.close_code
            for future in self._pending.values():
                if not future.done():
                    future.set_exception(ConnectionError(f"bridge closed (code {self.close_code})"))
            self._pending.clear()

    async def _call(self, cmd, args, timeout=ANSWER_TIMEOUT):
        self._next_id += 1
        call_id = self._next_id
        future = asyncio.get_running_loop().create_future()
        self._pending[call_id] = future
        message = {"id": call_id, "cmd": cmd}
        if args is not None:
            message["args"] = args
        await self._ws.send_str(json.dumps(message))
        try:
            answer = await asyncio.wait_for(future, timeout)
        except asyncio.TimeoutError:
            raise AssertionError(f"no answer to {message}") from None
        assert answer["id"] == call_id, f"{message} answered with {answer}"
        assert ("ok" in answer) != ("error" in answer), f"{message} answered with {answer}"
        return answer

    async def calls(self, calls):
        """Coroutine: sends every (cmd, args) before waiting; the answers in the order of `calls`."""
        return await asyncio.gather(*(self._call(cmd, args) for cmd, args in calls))

    def call(self, cmd, args=None, timeout=ANSWER_TIMEOUT):
        """The answer object, {"id", "ok"} or {"id", "error"}."""
        return self._loop.run(self._call(cmd, args, timeout), timeout + 1)

    def call_many(self, calls):
        """Sends every (cmd, args) before waiting; the answers in the order of `calls`."""
        return self._loop.run(self.calls(calls))

    def send_raw(self, data):
        """Sends one frame as given: str as a text frame, bytes as a binary frame."""
        send = self._ws.send_str if isinstance(data, str) else self._ws.send_bytes
        self._loop.run(send(data))

    def next_stray(self):
        """The next message that answered no pending call."""
        async def take():
            return await asyncio.wait_for(self._strays.get(), ANSWER_TIMEOUT)
        return self._loop.run(take())

    def wait_closed(self):
        """The close code once the shell has closed the connection."""
        self._loop.run(asyncio.wait_for(asyncio.shield(self._reader), ANSWER_TIMEOUT))
        return self.close_code

    def close(self):
        async def shut():
            await self._ws.close()
            await self._session.close()
        self._loop.run(shut())


# --- an install and a running copy ---------------------------------------------------------------

@dataclass
class Install:
    """A private copy of the executable with its own runtime and data directories."""

    root: Path
    extra_env: dict = field(default_factory=dict)

    @property
    def exe(self) -> Path:
        return self.root / "app" / "velkora"

    @property
    def bin(self) -> Path:
        return self.root / "app" / "bin"

    @property
    def database(self) -> Path:
        return self.root / "app" / "velkora.db"

    def env(self):
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        env["XDG_RUNTIME_DIR"] = str(self.root / "rt")
        env["XDG_DATA_HOME"] = str(self.root / "data")
        env["XDG_CONFIG_HOME"] = str(self.root / "config")  # where an autostart entry would go
        # The companion service runs on Debian's python3, which has aiohttp.
        env["PATH"] = "/usr/bin:" + env.get("PATH", "")
        env.update(self.extra_env)
        return env

    @staticmethod
    def create(root: Path, executable: Path) -> "Install":
        install = Install(root)
        install.exe.parent.mkdir(parents=True)
        shutil.copy2(executable, install.exe)
        (root / "rt").mkdir(mode=0o700)
        (root / "data").mkdir()
        return install


@dataclass
class Response:
    status: int
    headers: http.client.HTTPMessage
    body: bytes

    def json(self):
        return json.loads(self.body)


class Velkora:
    """One running copy of the application."""

    def __init__(self, loop: EventLoopThread, install: Install, *args: str):
        self.install = install
        self._loop = loop
        self.lines = []   # standard output, line by line
        self.errors = []  # standard error, line by line
        self._seen = threading.Condition()
        self._bridges = {}
        self._opened = []
        self.process = subprocess.Popen(
            [str(install.exe), "--web", *args], cwd=install.exe.parent, env=install.env(),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True, encoding="utf-8", errors="replace")
        self._readers = [
            threading.Thread(target=self._collect, args=(self.process.stdout, self.lines), daemon=True),
            threading.Thread(target=self._collect, args=(self.process.stderr, self.errors), daemon=True),
        ]
        for reader in self._readers:
            reader.start()
        try:
            self.port, self.token = self._await_url()
        except BaseException:
            self.kill()
            raise
        self.base = f"http://127.0.0.1:{self.port}"

    def _collect(self, stream, into):
        for line in stream:
            with self._seen:
                into.append(line.rstrip("\n"))
                self._seen.notify_all()

    def _await_url(self):
        deadline = time.monotonic() + START_TIMEOUT
        with self._seen:
            while True:
                for line in self.lines:
                    if match := URL_LINE.match(line):
                        return int(match.group(1)), match.group(2)
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    break
                self._seen.wait(min(left, 0.1))
        raise AssertionError(
            f"no web shell address within {START_TIMEOUT} s (exit code {self.process.poll()});\n"
            f"stdout: {self.lines}\nstderr: {self.errors}")

    # Output.

    def wait_for_line(self, text, timeout=WAIT_TIMEOUT, after=0):
        """Waits until a line of standard output, from line `after` on, contains `text` (or one of
        a tuple of texts); returns that line."""
        texts = text if isinstance(text, tuple) else (text,)
        deadline = time.monotonic() + timeout
        with self._seen:
            while True:
                found = next((line for line in self.lines[after:] if any(t in line for t in texts)), None)
                if found is not None:
                    return found
                left = deadline - time.monotonic()
                assert left > 0, f"no output line containing {text!r}; stdout: {self.lines}"
                self._seen.wait(min(left, 0.1))

    # HTTP.

    def request(self, method, path, headers=None, token=True):
        """Sends `path` verbatim (plus token=… in the query unless `token` is False). Headers
        default to the right Host and nothing else; a header given as None is left out."""
        if token:
            path += ("&" if "?" in path else "?") + "token=" + self.token
        sent = {"Host": f"127.0.0.1:{self.port}"}
        sent.update(headers or {})
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=ANSWER_TIMEOUT)
        try:
            connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
            for name, value in sent.items():
                if value is not None:
                    connection.putheader(name, value)
            connection.endheaders()
            answer = connection.getresponse()
            return Response(answer.status, answer.headers, answer.read())
        finally:
            connection.close()

    def get(self, path, headers=None, token=True):
        return self.request("GET", path, headers, token)

    def post(self, path, headers=None, token=True):
        return self.request("POST", path, headers, token)

    def windows(self):
        """The window list as {label: window}."""
        answer = self.get("/windows")
        assert answer.status == 200, f"GET /windows: {answer}"
        return {window["label"]: window for window in answer.json()}

    def wait_for_window(self, label, what, predicate, timeout=WAIT_TIMEOUT):
        """Polls /windows until window `label` satisfies `predicate`; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            window = self.windows().get(label)
            if window is not None and predicate(window):
                return window
            assert time.monotonic() < deadline, f"window {label} never {what}; last seen: {window}"
            time.sleep(0.02)

    # Bridge.

    def bridge_url(self, label="main", token=True):
        url = f"ws://127.0.0.1:{self.port}/bridge?label={label}"
        return url + f"&token={self.token}" if token else url

    def bridge(self, label="main"):
        """A new bridge connection for the page in window `label`."""
        bridge = Bridge(self._loop, self.bridge_url(label))
        self._opened.append(bridge)
        return bridge

    def call(self, cmd, args=None, label="main", timeout=ANSWER_TIMEOUT):
        """The answer to one call over this copy's bridge for `label` (opened on first use)."""
        if label not in self._bridges:
            self._bridges[label] = self.bridge(label)
        return self._bridges[label].call(cmd, args, timeout)

    def ok(self, cmd, args=None, label="main"):
        """The result of a call that must succeed."""
        answer = self.call(cmd, args, label)
        assert "error" not in answer, f"{cmd} {args} from {label} failed: {answer}"
        return answer["ok"]

    # Ending.

    def close_bridges(self):
        for bridge in self._opened:
            try:
                bridge.close()
            except Exception:
                pass  # already closed by the shell
        self._opened.clear()
        self._bridges.clear()

    def quit(self):
        """Quits through the tray menu; returns the exit code."""
        self.close_bridges()
        if self.process.poll() is None:
            try:
                self.post("/tray/menu/quit")
            except OSError:
                pass
        try:
            code = self.process.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError(f"still running {EXIT_TIMEOUT} s after quit; stdout: {self.lines}")
        for reader in self._readers:
            reader.join(5)
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class Launcher:
    """Starts copies and makes sure each one ends, cleanly, when the test is over."""

    def __init__(self, loop: EventLoopThread):
        self._loop = loop
        self._running = []

    def start(self, install: Install, *args: str) -> Velkora:
        app = Velkora(self._loop, install, *args)
        self._running.append(app)
        return app

    def stop_all(self):
        problems = []
        for app in self._running:
            if app.process.returncode is not None:
                app.close_bridges()
                continue  # the test ended it and judged the exit itself
            code = app.quit()
            if code != 0:
                problems.append(f"exit code {code} after quit; stderr: {app.errors[-40:]}")
        self._running.clear()
        assert not problems, "\n".join(problems)


# --- fixtures ------------------------------------------------------------------------------------

# --- a stand-in companion service in bin/ ----------------------------------------------------------

FAKE_SERVICE = Path(__file__).resolve().parent / "fake_service.py"


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class FakeService:
    """fake_service.py placed in an install's bin/: what it is told to do and what it recorded."""

    def __init__(self, install: Install, port: int):
        self.install = install
        self.bin = install.bin
        self.port = port
        self.bin.mkdir(exist_ok=True)
        self.control = {}

    def place_script(self):
        shutil.copy(FAKE_SERVICE, self.bin / "run_server.py")
        return self

    def place_executable(self):
        frozen = self.bin / "run_server"
        shutil.copy(FAKE_SERVICE, frozen)
        frozen.chmod(frozen.stat().st_mode | stat.S_IXUSR)
        return self

    def configure(self, **control):
        """Start behaviour: start="serve" | "exit" (exit_code=N) | "never_listen" | "grandchild"."""
        self.control.update(control)
        (self.bin / "fake_service.json").write_text(json.dumps(self.control))

    def answer(self, path, status=200, body="", delay=0.0, raw=False):
        """What requests to `path` get from now on; `raw` sends body's code points as bytes."""
        routes = dict(self.control.get("routes", {}))
        routes[path] = {"status": status, "body": body, "delay": delay, "bytes": raw}
        self.configure(routes=routes)

    def records(self, event=None):
        try:
            lines = (self.bin / "fake_service.log.jsonl").read_text().splitlines()
        except FileNotFoundError:
            return []
        entries = [json.loads(line) for line in lines]
        return [e for e in entries if event is None or e["event"] == event]

    def requests(self, path=None):
        return [r for r in self.records("request") if path is None or r["path"] == path]

    def wait_for_records(self, event, count=1, timeout=WAIT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while len(found := self.records(event)) < count:
            assert time.monotonic() < deadline, f"{count} {event} records expected; have {self.records()}"
            time.sleep(0.02)
        return found

    def test_call(self, path, body=None, port=None):
        """Calls the stand-in's own /test/ endpoints; the decoded answer, if any."""
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{port or self.port}{path}", data=data,
                                         method="POST" if data is not None else "GET")
        with urllib.request.urlopen(request, timeout=ANSWER_TIMEOUT) as answer:
            text = answer.read()
            return json.loads(text) if text else None

    def push(self, *steps):
        """Sends frames on every open WebSocket: {"text": ...}, {"binary": ...}, {"close": code}, ..."""
        self.test_call("/test/push", list(steps))

    def wait_for_sockets(self, count, timeout=WAIT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while (open_now := self.test_call("/test/sockets")) != count:
            assert time.monotonic() < deadline, f"{count} open WebSockets expected, {open_now} open"
            time.sleep(0.02)


def next_event(page, name="ws-event"):
    """The payload of the next event `name` that `page` gets; events of other names are skipped."""
    while True:
        message = page.next_stray()
        assert "event" in message, f"not an event: {message}"
        if message["event"] == name:
            return message["payload"]


def wait_until_linked(app, linked=True, timeout=READY_TIMEOUT):
    """Polls ws_is_connected until it answers `linked`."""
    deadline = time.monotonic() + timeout
    while app.ok("ws_is_connected") is not linked:
        assert time.monotonic() < deadline, f"the event link never became {'up' if linked else 'down'}"
        time.sleep(0.05)


def process_ended(pid: int) -> bool:
    """Gone, or a zombie nobody has reaped yet: no process runs under that id any more."""
    try:
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(") ", 1)[1][0]
    except (FileNotFoundError, ProcessLookupError):
        return True
    return state == "Z"


def wait_until_ended(pid: int, timeout=WAIT_TIMEOUT) -> bool:
    deadline = time.monotonic() + timeout
    while not process_ended(pid):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


@pytest.fixture(scope="session")
def velkora_exe():
    exe = Path(os.environ.get("VELKORA_EXE", REPO / "build" / "velkora"))
    if not exe.is_file():
        pytest.exit(f"no executable at {exe}: build it, or set VELKORA_EXE", returncode=2)
    return exe


@pytest.fixture(scope="session")
def event_loop_thread():
    loop = EventLoopThread()
    yield loop
    loop.close()


@pytest.fixture
def install(tmp_path, velkora_exe):
    return Install.create(tmp_path, velkora_exe)


@pytest.fixture
def launcher(event_loop_thread):
    launcher = Launcher(event_loop_thread)
    yield launcher
    launcher.stop_all()


@pytest.fixture
def service_install(launcher, install):
    """An install whose saved service port is a free one (so no test touches 8888), with an empty
    bin/ for a stand-in service."""
    first = launcher.start(install)
    port = free_port()
    first.ok("save_settings", {"key": "backend_settings", "settings": {"port": port}})
    assert first.quit() == 0
    install.service = FakeService(install, port)
    return install


@pytest.fixture
def fake_service(service_install):
    """The stand-in service as bin/run_server.py, serving; started by the app at its start."""
    return service_install.service.place_script()


@pytest.fixture
def served(launcher, fake_service):
    """(app, stand-in service): a copy whose service has started and had its settings pushed."""
    app = launcher.start(fake_service.install)
    app.wait_for_line("[Python Server] 配置同步成功", READY_TIMEOUT)
    return app, fake_service


@pytest.fixture
def app(launcher, install):
    """A freshly started copy with an empty database."""
    return launcher.start(install)


@pytest.fixture(scope="module")
def shared_app(tmp_path_factory, velkora_exe, event_loop_thread):
    """One copy for a whole module of tests that do not depend on each other's data."""
    launcher = Launcher(event_loop_thread)
    yield launcher.start(Install.create(tmp_path_factory.mktemp("shared"), velkora_exe))
    launcher.stop_all()

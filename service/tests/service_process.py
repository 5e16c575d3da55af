"""The real service as a subprocess: launched from a copy of its files laid out as the build does in
bin/, with its output appended to bin/python.log as the core does."""
import http.client
import json
import os
import shutil
import socket
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

SYSTEM_PYTHON = "/usr/bin/python3"
SERVICE_SOURCE = Path(__file__).resolve().parents[1]


def copy_service(directory: Path) -> Path:
    directory.mkdir(parents=True, exist_ok=True)
    shutil.copy(SERVICE_SOURCE / "run_server.py", directory)
    shutil.copytree(SERVICE_SOURCE / "velkora_service", directory / "velkora_service",
                    ignore=shutil.ignore_patterns("__pycache__"))
    return directory


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def service_env(**overrides: str) -> dict:
    env = {name: value for name, value in os.environ.items() if "proxy" not in name.lower()}
    env.update(PYTHONDONTWRITEBYTECODE="1", **overrides)
    return env


@dataclass
class RunningService:
    process: subprocess.Popen
    port: int
    log_path: Path

    def log(self) -> str:
        return self.log_path.read_text(errors="replace")

    def request(self, method: str, path: str, body: object = None, headers: dict | None = None) -> tuple[int, str]:
        """Status and body text; `body` is sent as JSON unless it is already bytes."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            data = body if body is None or isinstance(body, bytes) else json.dumps(body).encode()
            connection.request(method, path, body=data, headers={"Content-Type": "application/json", **(headers or {})})
            response = connection.getresponse()
            return response.status, response.read().decode()
        finally:
            connection.close()

    def post(self, path: str, body: object) -> tuple[int, str]:
        return self.request("POST", path, body)

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


def launch(bin_dir: Path, args: list[str], env: dict | None = None, python: str = SYSTEM_PYTHON,
           pass_fds: tuple[int, ...] = ()) -> subprocess.Popen:
    log = open(bin_dir / "python.log", "ab")  # as the core does: stdout and stderr appended to one file
    with log:
        return subprocess.Popen(
            [python, str(bin_dir / "run_server.py"), *args], stdout=log, stderr=log, env=env or service_env(),
            pass_fds=pass_fds
        )


def start_service_in(bin_dir: Path, python: str = SYSTEM_PYTHON, **env: str) -> RunningService:
    """Runs the service from `bin_dir` on a free port and returns once it accepts connections."""
    port = free_port()
    process = launch(bin_dir, ["--port", str(port)], service_env(**env), python)
    service = RunningService(process, port, bin_dir / "python.log")
    try:
        wait_until_accepting(process, port)
    except AssertionError:
        service.stop()
        raise
    return service


def wait_for(condition, what: str, seconds: float = 10):
    """Polls `condition` until it returns something true, which is returned; fails naming `what`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError(f"no {what} within {seconds} s")


def wait_until_accepting(process: subprocess.Popen, port: int, seconds: float = 10) -> None:
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise AssertionError(f"service exited with {process.returncode} before accepting connections")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
            return
        except OSError:
            time.sleep(0.05)
    raise AssertionError(f"service did not accept connections on port {port} within {seconds} s")

"""Start-up as the core sees it: exit codes, one clear line on failure, any python3 on the path."""
import os
import socket
import subprocess
from pathlib import Path

import pytest

from service_process import SYSTEM_PYTHON, free_port, launch, service_env


def run_to_exit(bin_dir: Path, args: list[str], **env: str) -> tuple[int, str]:
    """The exit code of a start that must fail, and the log it left."""
    process = launch(bin_dir, args, service_env(**env))
    try:
        code = process.wait(15)
    finally:
        if process.poll() is None:
            process.kill()
    return code, (bin_dir / "python.log").read_text()


def test_exits_with_3_when_the_port_is_taken(bin_dir):
    with socket.create_server(("127.0.0.1", 0)) as holder:
        port = holder.getsockname()[1]
        code, log = run_to_exit(bin_dir, ["--port", str(port)])
    assert code == 3
    assert f"port {port} on 127.0.0.1 is already in use" in log


@pytest.mark.parametrize(
    ("args", "complaint"),
    [
        ([], "the following arguments are required: --port"),
        (["--port"], "expected one argument"),
        (["--port", "abc"], "--port must be a whole number from 1 to 65535, got 'abc'"),
        (["--port", "70000"], "got '70000'"),
        (["--port", "0"], "got '0'"),
        (["--port", "-5"], "got '-5'"),
        (["--port", "8888", "--verbose"], "unrecognized arguments: --verbose"),
    ],
)
def test_bad_arguments_exit_2_with_one_clear_line(bin_dir, args, complaint):
    code, log = run_to_exit(bin_dir, args)
    assert code == 2
    lines = log.strip().splitlines()
    assert len(lines) == 1 and "Cannot start: " in lines[0] and complaint in lines[0], log


@pytest.mark.parametrize("name", ["VELKORA_LLM_TIMEOUT", "VELKORA_TTS_DONE_TIMEOUT"])
@pytest.mark.parametrize("value", ["soon", "0", "-1", "nan"])
def test_a_bad_timeout_setting_exits_2_naming_it(bin_dir, name, value):
    code, log = run_to_exit(bin_dir, ["--port", str(free_port())], **{name: value})
    assert code == 2
    assert f"{name} must be a number of seconds above 0 and below 3600, got '{value}'" in log


@pytest.mark.parametrize("data_dir_given", [False, True], ids=["beside the service", "--data-dir"])
def test_an_unwritable_history_file_exits_1_naming_it(bin_dir, tmp_path, data_dir_given):
    data_dir = tmp_path / "data" if data_dir_given else bin_dir
    (data_dir / "chat_history.db").mkdir(parents=True)  # a directory where the database file should be
    extra = ["--data-dir", str(data_dir)] if data_dir_given else []
    code, log = run_to_exit(bin_dir, ["--port", str(free_port()), *extra])
    assert code == 1
    assert "chat history" in log and str(data_dir / "chat_history.db") in log


def python_without_aiohttp(tmp_path: Path) -> str:
    """A virtual environment of the system Python, which does not see Debian's packages."""
    venv = tmp_path / "venv"
    made = subprocess.run([SYSTEM_PYTHON, "-m", "venv", "--without-pip", str(venv)], capture_output=True)
    python = venv / "bin" / "python3"
    imports_aiohttp = [str(python), "-c", "import aiohttp"]
    if made.returncode != 0 or subprocess.run(imports_aiohttp, capture_output=True).returncode == 0:
        pytest.skip("cannot build a Python without aiohttp here (python3 -m venv failed or still sees aiohttp)")
    return str(python)


def test_a_python_without_aiohttp_hands_over_to_the_system_one_keeping_its_pid(start_service, tmp_path):
    if not Path(SYSTEM_PYTHON).exists():
        pytest.skip(f"{SYSTEM_PYTHON} is not installed")
    service = start_service(python=python_without_aiohttp(tmp_path))
    command_line = Path(f"/proc/{service.process.pid}/cmdline").read_bytes().split(b"\0")
    assert command_line[0].decode() == SYSTEM_PYTHON
    assert service.post("/set_setting", {"key": "backend_settings", "value": '{"port": 8888}'})[0] == 200


def read_all(descriptor: int) -> bytes:
    with os.fdopen(descriptor, "rb") as pipe:
        return pipe.read()


def test_says_ready_on_the_named_descriptor_once_it_serves_then_closes_it(bin_dir):
    read_end, write_end = os.pipe()
    port = free_port()
    process = launch(bin_dir, ["--port", str(port)], service_env(VELKORA_READY_FD=str(write_end)),
                     pass_fds=(write_end,))
    os.close(write_end)
    try:
        assert read_all(read_end) == b"ready\n", "one line, then the end of the pipe"
        with socket.create_connection(("127.0.0.1", port), timeout=5) as probe:
            probe.sendall(b"GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
            assert probe.recv(64).startswith(b"HTTP/1."), "it serves once it said so"
        assert process.poll() is None
    finally:
        process.kill()
        process.wait()


def test_a_service_that_cannot_start_closes_the_descriptor_without_a_word(bin_dir):
    read_end, write_end = os.pipe()
    with socket.create_server(("127.0.0.1", 0)) as holder:
        port = holder.getsockname()[1]
        process = launch(bin_dir, ["--port", str(port)], service_env(VELKORA_READY_FD=str(write_end)),
                         pass_fds=(write_end,))
        os.close(write_end)
        assert read_all(read_end) == b""
        assert process.wait(15) == 3


def test_a_ready_descriptor_that_is_not_a_number_exits_2(bin_dir):
    code, log = run_to_exit(bin_dir, ["--port", str(free_port())], VELKORA_READY_FD="three")
    assert code == 2
    assert "VELKORA_READY_FD must be a descriptor number, got 'three'" in log

#!/usr/bin/env python3
"""Measures the companion service as the core meets it: launch to accepted TCP connection (and to
the first HTTP answer), resident memory at idle, and the time the service adds to a chat answer
over the model's own latency. Run with /usr/bin/python3; it starts everything it needs on 127.0.0.1."""
import argparse
import http.client
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "tests"))
from fake_model import FakeModel  # noqa: E402
from service_process import SYSTEM_PYTHON, copy_service, free_port, service_env  # noqa: E402

MODEL_DELAY_SECONDS = 0.1


def post(port: int, path: str, body: dict) -> tuple[int, bytes]:
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request("POST", path, body=json.dumps(body), headers={"Content-Type": "application/json"})
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


def launch(bin_dir: Path, python: str, port: int) -> subprocess.Popen:
    env = service_env()
    env.pop("PYTHONDONTWRITEBYTECODE")  # as installed: compiled once, then loaded from __pycache__
    return subprocess.Popen([python, str(bin_dir / "run_server.py"), "--port", str(port)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def seconds_until_accepting(process: subprocess.Popen, port: int, started: float) -> float:
    while True:
        if process.poll() is not None:
            raise SystemExit(f"service exited with {process.returncode} during start-up")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return time.perf_counter() - started
        except OSError:
            time.sleep(0.002)


def cpu_seconds(pid: int) -> float:
    """User plus system CPU time of a process so far: unlike wall time, barely moved by other load."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure_start(bin_dir: Path, python: str, launches: int) -> tuple[list[float], list[float], list[float]]:
    """Per launch: seconds to an accepted connection, to the first HTTP answer, and CPU seconds used by then."""
    accepted, answered, cpu = [], [], []
    for _ in range(launches):
        port = free_port()
        started = time.perf_counter()
        process = launch(bin_dir, python, port)
        try:
            accepted.append(seconds_until_accepting(process, port, started))
            post(port, "/set_setting", {"key": "backend_settings", "value": '{"port": 8888}'})
            answered.append(time.perf_counter() - started)
            cpu.append(cpu_seconds(process.pid))
        finally:
            process.terminate()
            process.wait(10)
    return accepted, answered, cpu


def resident_mib(pid: int) -> float:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    raise SystemExit("no VmRSS in /proc")


def chat_body(model: FakeModel, message: str) -> dict:
    return {"message": message, "platform": "openai", "model": "fake", "base_url": model.base_url("openai"),
            "api_key": "sk-bench", "system_prompt": "你是桌面伙伴。"}


def measure_chat(bin_dir: Path, model: FakeModel, chats: int) -> dict:
    port = free_port()
    process = launch(bin_dir, SYSTEM_PYTHON, port)
    try:
        seconds_until_accepting(process, port, time.perf_counter())
        post(port, "/set_setting", {"key": "backend_settings", "value": '{"port": 8888}'})
        time.sleep(0.5)
        idle_fresh = resident_mib(process.pid)

        model.answer_with(reply="好的，我明白了。今天天气不错！我们一起出去走走吧？", delay=MODEL_DELAY_SECONDS)
        direct, through = [], []
        for n in range(chats):
            body = chat_body(model, f"第 {n} 个问题")
            started = time.perf_counter()  # the same request straight to the model: its own latency
            post(model.port, "/v1/chat/completions", {"model": "fake", "messages": [{"role": "user", "content": "x"}]})
            direct.append(time.perf_counter() - started)
            started = time.perf_counter()
            status, _ = post(port, "/chat", body)
            through.append(time.perf_counter() - started)
            assert status == 200, status
        time.sleep(0.5)
        return {"idle_fresh": idle_fresh, "idle_after": resident_mib(process.pid), "direct": direct, "through": through}
    finally:
        process.terminate()
        process.wait(10)


def other_pythons() -> list[str]:
    """python3 on the search path when it is not the system one (what the core may start), and the
    interpreter behind it when that is a pyenv shim, whose own start-up is a bash script's."""
    on_path = shutil.which("python3")
    if not on_path or os.path.realpath(on_path) == os.path.realpath(SYSTEM_PYTHON):
        return []
    found = [on_path]
    if "/shims/" in on_path:
        resolved = subprocess.run(["pyenv", "which", "python3"], capture_output=True, text=True)
        if resolved.returncode == 0:
            found.append(resolved.stdout.strip())
    return found


def ms(seconds: float) -> str:
    return f"{seconds * 1000:.0f} ms"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--launches", type=int, default=7)
    parser.add_argument("--chats", type=int, default=30)
    options = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        bin_dir = copy_service(Path(scratch) / "bin")
        accepted, answered, cpu = measure_start(bin_dir, SYSTEM_PYTHON, options.launches)
        print(f"launch -> TCP accepted ({SYSTEM_PYTHON}, median of {options.launches}):"
              f" {ms(statistics.median(accepted))}"
              f" (min {ms(min(accepted))}, max {ms(max(accepted))})")
        print(f"launch -> first HTTP answer (median of {options.launches}): {ms(statistics.median(answered))}"
              f" (min {ms(min(answered))}, max {ms(max(answered))});"
              f" CPU time used by then (user + system) median {ms(statistics.median(cpu))}")
        for python in other_pythons():
            accepted, _, _ = measure_start(bin_dir, python, options.launches)
            print(f"launch -> TCP accepted via {python} (no aiohttp: re-exec into {SYSTEM_PYTHON},"
                  f" median of {options.launches}): {ms(statistics.median(accepted))}")

        model = FakeModel().start()
        try:
            result = measure_chat(bin_dir, model, options.chats)
        finally:
            model.stop()
    added = sorted(t - d for t, d in zip(result["through"], result["direct"]))
    print(f"resident memory (VmRSS) idle after start: {result['idle_fresh']:.1f} MiB;"
          f" idle after {options.chats} chats: {result['idle_after']:.1f} MiB")
    print(f"chat: model alone median {ms(statistics.median(result['direct']))},"
          f" through the service median {ms(statistics.median(result['through']))};"
          f" added by the service median {ms(statistics.median(added))},"
          f" p90 {ms(added[int(len(added) * 0.9)])} ({options.chats} chats, model delay {ms(MODEL_DELAY_SECONDS)},"
          " history of 20 messages once warm)")


if __name__ == "__main__":
    main()

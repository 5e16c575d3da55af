"""The service lives and dies with its core: it ends however the app ends, and a service that an
earlier run left behind is found by its pid file and ended at the next start, while a pid file
naming any other process leaves that process alone."""

import subprocess
import sys

from conftest import READY_TIMEOUT, process_ended, wait_until_ended


def pid_file(install):
    return install.root / "rt" / "velkora-service.pid"


def test_after_a_sigkill_of_the_app_no_service_is_left(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    service = fake_service.records("start")[0]["pid"]
    assert pid_file(fake_service.install).read_text() == f"{service}\n"
    app.kill()
    assert wait_until_ended(service), "the service outlived the app"


def test_a_service_left_behind_is_ended_at_the_next_start(launcher, fake_service):
    install = fake_service.install
    # As a crashed run leaves it: our service on our port, its pid in the file, and no app.
    leftover = subprocess.Popen(
        [sys.executable, str(fake_service.bin / "run_server.py"), "--port", str(fake_service.port),
         "--data-dir", str(fake_service.bin)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    try:
        fake_service.wait_for_records("listening")
        pid_file(install).write_text(f"{leftover.pid}\n")

        app = launcher.start(install)
        app.wait_for_line(f"Ending the Python service an earlier run left behind, pid={leftover.pid}")
        assert leftover.wait(5) == -9
        app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
        pids = [entry["pid"] for entry in fake_service.records("start")]
        assert pids[0] == leftover.pid and len(pids) == 2, "the new service has the port"
        assert pid_file(install).read_text() == f"{pids[1]}\n"
    finally:
        if leftover.poll() is None:
            leftover.kill()
            leftover.wait()


def test_a_pid_file_naming_another_program_leaves_it_alone(launcher, fake_service):
    stranger = subprocess.Popen(["sleep", "600"])
    try:
        pid_file(fake_service.install).write_text(f"{stranger.pid}\n")
        app = launcher.start(fake_service.install)
        app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
        assert f"The service pid file names pid {stranger.pid}, which does not run our service: left alone" \
            in app.lines
        assert not process_ended(stranger.pid)
    finally:
        stranger.kill()
        stranger.wait()


def test_a_stopped_service_leaves_no_pid_file(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    assert app.ok("stop_python_backend") is None
    assert not pid_file(fake_service.install).exists()

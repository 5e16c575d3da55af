"""The companion service's process: which file is started and how, its log, readiness, failures of
the start, and the end of its whole process tree."""

import re
import signal
import socket
import time

import pytest

from conftest import EXIT_TIMEOUT, READY_TIMEOUT, free_port, process_ended, wait_until_ended


def started_pids(service):
    return [entry["pid"] for entry in service.records("start")]


def test_start_runs_the_script_with_python_and_pushes_the_stored_settings(launcher, fake_service):
    app = launcher.start(fake_service.install)
    port = fake_service.port
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {port}", READY_TIMEOUT)
    app.wait_for_line("[Python Server] 配置同步成功")
    bin_dir = fake_service.bin
    start = fake_service.records("start")[0]
    for line in ["Mode: PROD", f"Python directory: {bin_dir}", f"Python path: {bin_dir / 'run_server.py'}",
                 f"Python port: {port}", f"Python service started, pid={start['pid']}"]:
        assert line in app.lines, f"no line {line!r}; stdout: {app.lines}"
    # The service keeps its files beside it when the app runs from its build directory.
    assert start["argv"] == [str(bin_dir / "run_server.py"), "--port", str(port), "--data-dir", str(bin_dir)], start
    assert start["executable"].startswith("/usr/bin/python3"), start
    assert re.fullmatch(r"[0-9a-f]{64}", start["token"] or ""), "the script gets its private token"
    assert app.ok("get_backend_status") == {"running": True, "port": port}
    assert "fake service: serve on port" in (bin_dir / "python.log").read_text()


def test_the_frozen_service_is_preferred_over_the_script(launcher, service_install):
    service = service_install.service.place_script().place_executable()
    app = launcher.start(service_install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {service.port}", READY_TIMEOUT)
    assert f"Python path: {service.bin / 'run_server'}" in app.lines
    start = service.records("start")[0]
    assert start["argv"] == [
        str(service.bin / "run_server"), "--port", str(service.port), "--data-dir", str(service.bin)], start
    assert re.fullmatch(r"[0-9a-f]{64}", start["token"] or ""), "the frozen service gets its private token"


def test_with_no_service_files_python_still_runs_and_its_exit_is_reported(launcher, service_install):
    service_install.service.bin.mkdir(exist_ok=True)
    app = launcher.start(service_install)
    app.wait_for_line("❌ Python 服务启动失败：进程退出，退出码 2", READY_TIMEOUT)
    assert "can't open file" in (service_install.bin / "python.log").read_text()
    assert app.ok("get_backend_status")["running"] is False
    assert "main" in app.windows(), "the character window must appear all the same"


def test_without_a_bin_directory_the_start_fails_and_the_app_runs_on(app):
    app.wait_for_line("Backend port: 8888")
    deadline = time.monotonic() + 5
    while not any(line.startswith("Failed to start Python service: ") for line in app.errors):
        assert time.monotonic() < deadline, f"stderr: {app.errors}"
        time.sleep(0.02)
    assert app.ok("get_backend_status") == {"running": False, "port": 8888}
    assert "main" in app.windows()


@pytest.mark.parametrize("value, port", [("+9000", 9000), ("9000", 9000), ("9000 ", 8888), ("70000", 8888),
                                         ("-1", 8888), ("", 8888)])
def test_the_port_before_any_start_comes_from_ai_port(launcher, install, value, port):
    install.extra_env["AI_PORT"] = value
    app = launcher.start(install)  # no bin/: the start at setup fails and leaves the port cell alone
    assert app.ok("get_backend_status") == {"running": False, "port": port}, f"AI_PORT={value!r}"


def test_a_service_that_exits_with_3_reports_its_port_taken(launcher, fake_service):
    fake_service.configure(start="exit", exit_code=3)
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"❌ Python 服务启动失败：端口 {fake_service.port} 被占用", READY_TIMEOUT)
    other = free_port()
    answer = app.call("start_python_backend", {"port": other})
    assert answer.get("error") == f"端口 {other} 被占用，请更换端口", answer
    assert app.ok("get_backend_status") == {"running": False, "port": other}


def test_a_service_that_exits_otherwise_reports_its_code(launcher, fake_service):
    fake_service.configure(start="exit", exit_code=7)
    app = launcher.start(fake_service.install)
    app.wait_for_line("❌ Python 服务启动失败：进程退出，退出码 7", READY_TIMEOUT)
    answer = app.call("start_python_backend", {"port": free_port()})
    assert answer.get("error") == "Python 服务启动失败：进程退出，退出码 7", answer
    assert app.ok("get_backend_status")["running"] is False


def test_a_service_that_never_listens_times_out_and_is_killed(launcher, fake_service):
    fake_service.configure(start="never_listen")
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"❌ Python 服务启动超时：端口 {fake_service.port}", READY_TIMEOUT)
    first = started_pids(fake_service)[0]
    assert wait_until_ended(first), "a service that never answers is killed, at launch as on a start"

    other = free_port()
    answer = app.call("start_python_backend", {"port": other})
    assert answer.get("error") == f"Python 服务启动超时（端口 {other}），请查看 python.log 日志", answer
    assert wait_until_ended(started_pids(fake_service)[1]), "the timed-out service was killed"
    assert app.ok("get_backend_status") == {"running": False, "port": other}


def test_a_port_held_by_another_program_is_refused_after_killing_the_running_service(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    running = started_pids(fake_service)[0]
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        taken = holder.getsockname()[1]
        answer = app.call("start_python_backend", {"port": taken})
    assert answer.get("error") == f"端口 {taken} 被占用，请更换端口", answer
    assert wait_until_ended(running), "step one kills the running service before the port check"
    assert len(started_pids(fake_service)) == 1, "nothing is spawned on a taken port"
    assert app.ok("get_backend_status") == {"running": False, "port": fake_service.port}


def test_stop_ends_the_whole_process_tree(launcher, fake_service):
    fake_service.configure(start="grandchild")
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    service_pid = started_pids(fake_service)[0]
    grandchild = fake_service.records("grandchild")[0]["pid"]
    assert not process_ended(grandchild)

    assert app.ok("stop_python_backend") is None
    assert wait_until_ended(service_pid) and wait_until_ended(grandchild), "a process of the tree outlived stop"
    for line in [f"Killing Python process tree, pid={service_pid}", f"taskkill succeeded for pid {service_pid}",
                 "Python process fully terminated"]:
        app.wait_for_line(line)
    assert app.ok("get_backend_status") == {"running": False, "port": fake_service.port}
    assert app.ok("stop_python_backend") is None, "stopping again does nothing"


def test_a_restart_moves_the_service_and_the_port(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    other = free_port()
    assert app.ok("start_python_backend", {"port": other}) == other
    assert app.ok("get_backend_status") == {"running": True, "port": other}
    assert wait_until_ended(started_pids(fake_service)[0])
    assert fake_service.records("start")[1]["argv"][-4:-2] == ["--port", str(other)]


def test_two_quick_starts_leave_one_service(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    port = free_port()
    answers = app.bridge().call_many([("start_python_backend", {"port": port})] * 2)
    assert [a.get("ok") for a in answers] == [port, port], answers
    pids = started_pids(fake_service)
    assert len(pids) == 3, pids
    assert all(wait_until_ended(pid) for pid in pids[:2]), "each start killed the service before it"
    assert not process_ended(pids[2])
    assert app.ok("get_backend_status") == {"running": True, "port": port}


def test_quit_kills_the_service_once(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    pid = started_pids(fake_service)[0]
    assert app.quit() == 0
    assert wait_until_ended(pid)
    assert "App exiting → killing Python service" in app.lines
    assert "App exit → killing Python service" in app.lines
    assert sum(line.startswith("Killing Python process tree") for line in app.lines) == 1, app.lines


@pytest.mark.parametrize("signal_number", [signal.SIGTERM, signal.SIGINT])
def test_a_termination_signal_ends_the_app_and_its_service(launcher, fake_service, signal_number):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    pid = started_pids(fake_service)[0]
    app.close_bridges()
    app.process.send_signal(signal_number)
    assert app.process.wait(EXIT_TIMEOUT) == 0, app.lines
    assert wait_until_ended(pid), "the service outlived the app"
    app.wait_for_line("App exit → killing Python service")


def test_the_log_of_an_earlier_run_is_kept(launcher, fake_service):
    (fake_service.bin / "python.log").write_text("earlier run\n")
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    log = (fake_service.bin / "python.log").read_text()
    assert log.startswith("earlier run\n") and "fake service: serve" in log, log

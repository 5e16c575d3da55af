"""A service that ends on its own is started again (1 s, then 2 s, 4 s… later, at most 5 times in
5 minutes), and nothing is sent to its port meanwhile; a stop someone asked for stays a stop; once
the restarts are used up the service stays stopped and every page is told."""

import os
import signal
import time

from conftest import READY_TIMEOUT, next_event, wait_until_ended, wait_until_linked

AI = {"platform": "openai", "model": "m", "base_url": "http://model.invalid/v1", "api_key": "k", "system_prompt": ""}


def started_pids(service):
    return [entry["pid"] for entry in service.records("start")]


def test_a_killed_service_comes_back_and_chat_works_again(served):
    app, service = served
    app.ok("save_settings", {"key": "ai_settings", "settings": AI})
    wait_until_linked(app)
    first = started_pids(service)[0]
    os.kill(first, signal.SIGKILL)
    app.wait_for_line("❌ Python 服务意外退出，退出码 137")
    app.wait_for_line("Python 服务将在 1 秒后重启")
    answer = app.call("chat", {"message": "in between", "key": "ai_settings"})
    assert "error" in answer or answer.get("ok") == "echo: in between", answer  # never another's reply

    deadline = time.monotonic() + READY_TIMEOUT
    while sum("配置同步成功" in line for line in app.lines) < 2:
        assert time.monotonic() < deadline, app.lines
        time.sleep(0.05)
    assert len(started_pids(service)) == 2
    assert app.ok("chat", {"message": "hi", "key": "ai_settings"}) == "echo: hi"
    wait_until_linked(app)
    assert app.ok("get_backend_status") == {"running": True, "port": service.port}


def test_a_stop_someone_asked_for_is_not_undone(served):
    app, service = served
    assert app.ok("stop_python_backend") is None
    time.sleep(2.5)  # more than the first restart's wait
    assert len(started_pids(service)) == 1
    assert not any("意外退出" in line or "秒后重启" in line for line in app.lines), app.lines


def test_after_five_restarts_in_five_minutes_it_stays_stopped_and_pages_are_told(served):
    app, service = served
    page = app.bridge()
    service.configure(start="exit", exit_code=1)  # every restart fails at once
    os.kill(started_pids(service)[0], signal.SIGKILL)
    app.wait_for_line("❌ Python 服务在 5 分钟内已重启 5 次，不再自动重启", timeout=60)
    assert [line for line in app.lines if "秒后重启" in line] == [
        f"Python 服务将在 {seconds} 秒后重启" for seconds in (1, 2, 4, 8, 16)]
    while (state := next_event(page, "ws-link")) != {"connected": False, "stopped": True}:
        assert state.get("connected") is False or state == {"connected": True}, state
    assert len(started_pids(service)) == 6
    assert all(wait_until_ended(pid) for pid in started_pids(service))
    assert app.ok("get_backend_status")["running"] is False

    service.configure(start="serve")  # a start asked for still works, with its own restarts
    assert app.ok("start_python_backend", {"port": service.port}) == service.port

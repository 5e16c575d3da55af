"""End to end with the real companion service from the build's bin/, its language model faked:
start, settings, chat, pushed events, stop."""

import shutil
import sys

from conftest import LINK_ENDED, READY_TIMEOUT, REPO, next_event, wait_until_linked

# The service's own test double for the model, which reads the service's prompts.
sys.path[:0] = [str(REPO / "service" / "tests"), str(REPO / "service")]
from fake_model import FakeModel  # noqa: E402


def test_the_real_service_answers_chat_and_pushes_the_reply(launcher, service_install, velkora_exe):
    shutil.copytree(velkora_exe.parent / "bin", service_install.bin, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns("__pycache__", "python.log", "chat_history.db"))
    port = service_install.service.port
    model = FakeModel().start()
    try:
        app = launcher.start(service_install)
        app.wait_for_line(f"[Python Server] 服务就绪，端口 {port}", READY_TIMEOUT)
        app.wait_for_line("[Python Server] 配置同步成功", READY_TIMEOUT)
        assert app.ok("get_backend_status") == {"running": True, "port": port}

        page = app.bridge()
        wait_until_linked(app)  # the core opens the link itself
        ai = {"platform": "openai", "model": "fake-model", "base_url": model.base_url("openai"),
              "api_key": "sk-e2e-secret", "system_prompt": ""}
        app.ok("save_settings", {"key": "ai_settings", "settings": ai})
        model.answer_with(reply="你好！今天不错。")
        assert app.ok("chat", {"message": "hi", "key": "ai_settings"}) == "你好！今天不错。"
        assert model.received[-1].headers["Authorization"] == "Bearer sk-e2e-secret"

        events = []
        while not events or events[-1]["type"] != "assistant_text":
            events.append(next_event(page))
        assert [(e["type"], e["text"]) for e in events if e["type"] != "mood"] == [
            ("assistant_chunk", "你好！"), ("assistant_chunk", "今天不错。"), ("assistant_text", "你好！今天不错。")]
        assert [(e["name"], e["text"]) for e in events if e["type"] == "mood"] == [
            ("neutral", "你好！"), ("neutral", "今天不错。")]

        assert app.ok("stop_python_backend") is None
        app.wait_for_line(LINK_ENDED)
        assert app.ok("get_backend_status") == {"running": False, "port": port}
        assert app.ok("ws_is_connected") is False
        assert not any("sk-e2e-secret" in line for line in app.lines + app.errors)
        log = (service_install.bin / "python.log").read_text()
        assert "VELKORA_SERVICE_TOKEN is not set" not in log, "the core hands the service its token"
        assert "no valid token" not in log, "every request of the core carries it"
    finally:
        model.stop()

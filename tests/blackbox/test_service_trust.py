"""The core talks only to the service it started: readiness comes from the started child itself
(the line "ready" on the descriptor named in VELKORA_READY_FD), never from a port that merely
accepts, and nothing is sent to a port with no running service of its own."""

import socket
import threading

from conftest import READY_TIMEOUT


class Squatter:
    """Another program's listener on the service's port: counts connections and keeps every byte."""

    def __init__(self, port):
        self.listener = socket.create_server(("127.0.0.1", port))
        self.connections = 0
        self.received = b""
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return  # closed
            self.connections += 1
            threading.Thread(target=self._read, args=(client,), daemon=True).start()

    def _read(self, client):
        with client:
            client.settimeout(2)
            try:
                while data := client.recv(65536):
                    self.received += data
            except OSError:
                pass

    def close(self):
        self.listener.close()
        self._thread.join(5)


AI = {"platform": "openai", "model": "m", "base_url": "http://model.invalid/v1", "api_key": "sk-squatted",
      "system_prompt": ""}
ACCOUNT = {"username": "ann", "email": "ann@example.com", "password": "hunter2-squatted"}


def test_a_squatter_on_the_port_gets_nothing(launcher, fake_service):
    fake_service.configure(start="exit", exit_code=1)
    first = launcher.start(fake_service.install)
    for key, record in [("ai_settings", AI), ("account_settings", ACCOUNT)]:
        first.ok("save_settings", {"key": key, "settings": record})
    assert first.quit() == 0
    fake_service.configure(start="serve")

    squatter = Squatter(fake_service.port)
    try:
        app = launcher.start(fake_service.install)
        app.wait_for_line(f"❌ Python 服务启动失败：端口 {fake_service.port} 被占用", READY_TIMEOUT)
        for cmd, args in [("chat", {"message": "hi", "key": "ai_settings"}),
                          ("set_setting", {"key": "k", "value": "v"}),
                          ("sync_all_settings", None),
                          ("get_memories", {"query": "", "limit": 5}),
                          ("ws_connect", None)]:
            answer = app.call(cmd, args)
            assert "the companion service is not running" in answer.get("error", ""), (cmd, answer)
        assert app.ok("get_backend_status")["running"] is False
    finally:
        squatter.close()
    assert squatter.connections == 0 and squatter.received == b"", squatter.received[:200]
    assert not any("服务就绪" in line for line in app.lines), app.lines


def test_a_service_that_never_says_ready_is_taken_as_ready_at_the_deadline(launcher, fake_service):
    fake_service.configure(start="silent")
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    warnings = [line for line in app.lines if "VELKORA_READY_FD" in line]
    assert warnings == [
        f"⚠️ Python 服务未通过 VELKORA_READY_FD 报告就绪；端口 {fake_service.port} 已可连接，按就绪处理"]
    app.wait_for_line("[Python Server] 配置同步成功")
    app.ok("save_settings", {"key": "ai_settings", "settings": AI})
    assert app.ok("chat", {"message": "hi", "key": "ai_settings"}) == "echo: hi"


def test_a_service_is_ready_when_it_says_so_and_no_sooner(launcher, fake_service):
    app = launcher.start(fake_service.install)
    app.wait_for_line(f"[Python Server] 服务就绪，端口 {fake_service.port}", READY_TIMEOUT)
    assert not any("VELKORA_READY_FD" in line for line in app.lines), "no warning for a service that says it"
    assert fake_service.records("listening"), "it said so once it listened"
    assert fake_service.records("start")[0]["ready_fd"] == "3"

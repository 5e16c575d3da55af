"""The desktop shell as a native Wayland client: on sway (which offers layer-shell) the character
window is an overlay layer surface; on weston (which does not) it is a normal window and one log
line says so. On both the windows map and a page's command reaches the companion service."""

import json
import subprocess

from waiting import wait_until

LAYER_LINE = "The character window is an overlay layer surface"
NO_LAYER_LINE = "The Wayland compositor offers no layer-shell"


def sway_windows(compositor):
    """Names of the windows in sway's tree (layer surfaces are not part of it)."""
    sockets = list(compositor.runtime.glob("sway-ipc.*.sock"))
    assert sockets, "no sway IPC socket"
    tree = subprocess.run(["swaymsg", "-s", str(sockets[0]), "-t", "get_tree", "-r"], capture_output=True, text=True,
                          timeout=10, check=True).stdout
    names = []

    def walk(node):
        if node.get("pid"):
            names.append(node.get("name"))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(json.loads(tree))
    return names


def test_windows_map_and_a_page_command_reaches_the_service(session):
    compositor, app = session
    app.wait_for_line("Window mapped: main", timeout=60)
    # The core links to the service by itself once the service is ready.
    app.wait_for_line("[Python Server] 服务就绪", timeout=60)
    app.wait_for_line("WebSocket 连接成功", timeout=60)

    if compositor.name == "sway":
        app.wait_for_line(LAYER_LINE)
        assert app.count(NO_LAYER_LINE) == 0, app.lines
        assert "main" not in sway_windows(compositor), "the character window is a normal window in sway's tree"
    else:
        app.wait_for_line(NO_LAYER_LINE)
        assert app.count(NO_LAYER_LINE) == 1, app.lines
        assert app.count(LAYER_LINE) == 0, app.lines

    # The tray opens the settings window; its AI panel, with no AI set up, asks the service (page →
    # core → service) which models a local server has.
    app.tray().choose("设置")
    app.wait_for_line("Window mapped: setting", timeout=60)
    log = app.service_dir / "python.log"
    wait_until(lambda: '"POST /ai/models ' in log.read_text(), "the settings page's question in the service's log",
               timeout=60)
    # GTK's own complaints (the headless compositors' missing seat only makes GDK complain).
    assert app.count("Gtk-CRITICAL") == 0, app.lines

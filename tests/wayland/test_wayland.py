"""The desktop shell as a native Wayland client: on sway (which offers layer-shell) the character
window is an overlay layer surface; on weston (which does not) it is a normal window and one log
line says so. On both the window maps and a page's command reaches the companion service."""

import json
import subprocess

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


def test_character_maps_and_a_page_command_reaches_the_service(session):
    compositor, app = session
    app.wait_for_line("Window mapped: main", timeout=60)
    # The character page calls ws_connect once it is up; the core then links to the service.
    app.wait_for_line("开始连接 WebSocket", timeout=60)
    app.wait_for_line("WebSocket 连接成功", timeout=60)

    if compositor.name == "sway":
        app.wait_for_line(LAYER_LINE)
        assert app.count(NO_LAYER_LINE) == 0, app.lines
        assert "main" not in sway_windows(compositor), "the character window is a normal window in sway's tree"
    else:
        app.wait_for_line(NO_LAYER_LINE)
        assert app.count(NO_LAYER_LINE) == 1, app.lines
        assert app.count(LAYER_LINE) == 0, app.lines

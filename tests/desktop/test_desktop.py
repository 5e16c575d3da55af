"""The application on a real X desktop: its windows, the tray menu, close-to-hide and a second
launch. Screenshots of each step go to $VELKORA_SCREENSHOTS (a temporary directory otherwise)."""

import re
import shutil
import subprocess
import time

from conftest import WAIT_TIMEOUT, wait_until


def mapped(desktop, window_id):
    return desktop.geometry(window_id)["mapped"]


def channels(colour):
    """Red, green and blue of a colour as ImageMagick names it: "srgb(r,g,b)" or "gray(v)"."""
    values = [float(value) for value in re.findall(r"[\d.]+", colour)[:3]]
    return values * 3 if len(values) == 1 else values


def colour_distance(first, second):
    """The largest difference of one channel between two colours."""
    return max(abs(a - b) for a, b in zip(channels(first), channels(second)))


def placed_at(desktop, window_id, x, y):
    """Waits until the window's client area is at (x, y); returns its geometry."""
    def there():
        geometry = desktop.geometry(window_id)
        return geometry if (geometry["x"], geometry["y"]) == (x, y) else None
    return wait_until(there, f"window {window_id:#x} at ({x}, {y}); last seen {desktop.geometry(window_id)}")


def test_character_window_stands_frameless_in_the_lower_right(desktop, desktop_app):
    main = desktop.window("main")
    # The move to the corner comes a moment after the window appears.
    geometry = placed_at(desktop, main, 1480, 440)
    assert (geometry["width"], geometry["height"]) == (400, 600), geometry
    assert geometry["mapped"]
    assert desktop.title(main) == "Velkora"
    assert "= 0, 0, 0, 0" in desktop.prop(main, "_NET_FRAME_EXTENTS"), "the window manager framed it"
    state = desktop.prop(main, "_NET_WM_STATE")
    assert "_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_SKIP_TASKBAR" in state, state
    desktop.screenshot("1-main-window")


def test_desktop_shows_through_the_character_window_with_a_compositor(desktop, desktop_app):
    main = desktop.window("main")
    placed_at(desktop, main, 1480, 440)
    compositor = subprocess.Popen(["xcompmgr"], env=desktop.env(), stderr=subprocess.DEVNULL)
    try:
        # The page paints nothing in the window's lower right corner: composited, it must look
        # like the desktop just outside the window (which the compositor paints grey, not black).
        inside, outside = (1480 + 390, 440 + 590), (1470, 1070)

        def same():
            p = desktop.pixel(*inside)
            return p == desktop.pixel(*outside) and "(0,0,0)" not in p and p
        wait_until(same, f"the desktop through the window: {desktop.pixel(*inside)} vs {desktop.pixel(*outside)}")
        # Every body part fades out towards the window's foot. Were each frame laid over the
        # window's last picture instead of replacing it, the fade would build up frame by frame
        # until the foot stood solid.
        time.sleep(3)
        foot = desktop.pixel(1480 + 200, 440 + 590)
        assert colour_distance(foot, desktop.pixel(*outside)) <= 16, f"the figure's foot built up to {foot}"
        desktop.screenshot("2-main-window-composited")
    finally:
        compositor.terminate()
        compositor.wait(10)


def test_character_window_stays_above_an_active_window(desktop, desktop_app):
    main = desktop.window("main")
    cover = subprocess.Popen(
        ["xmessage", "-title", "cover", "-geometry", "700x500+1300+350", "a window over the corner"], env=desktop.env()
    )
    try:
        other = desktop.window_titled("cover")
        desktop.run("xdotool", "windowactivate", "--sync", str(other))
        desktop.run("xdotool", "windowraise", str(other))

        def both_stacked():
            order = desktop.stacking()
            return order if other in order and main in order else None
        order = wait_until(both_stacked, "both windows in the stacking order")
        assert order.index(main) > order.index(other), f"main {main:#x} below {other:#x}: {order}"
        desktop.screenshot("3-main-above-another-window")
    finally:
        cover.terminate()
        cover.wait(10)


def test_tray_menu_has_its_three_entries(desktop_app):
    assert list(desktop_app.tray.entries()) == ["显示/隐藏", "设置", "退出"]


def test_settings_window_opens_from_the_tray_and_hides_when_closed(desktop, desktop_app):
    desktop_app.tray.choose("设置")
    setting = desktop.window("setting")
    wait_until(lambda: mapped(desktop, setting), "setting shown")
    geometry = desktop.geometry(setting)
    assert (geometry["width"], geometry["height"]) == (1000, 800), geometry
    assert "= 0, 0, 0, 0" not in desktop.prop(setting, "_NET_FRAME_EXTENTS"), "setting has no frame"
    wait_until(lambda: desktop.drawn(setting), "the settings page painted")
    wait_until(lambda: desktop.title(setting) == "Settings", "the settings window titled in the system's language")
    desktop.screenshot("4-setting-opened-from-tray")

    closes = desktop_app.count("Window close requested → hide instead")
    desktop.run("wmctrl", "-i", "-c", hex(setting))  # as its close button does
    wait_until(lambda: not mapped(desktop, setting), "setting hidden after its close request")
    assert desktop_app.count("Window close requested → hide instead") == closes + 1
    desktop.screenshot("5-setting-closed-is-hidden")

    desktop_app.tray.choose("设置")
    wait_until(lambda: mapped(desktop, setting), "setting shown again")
    assert desktop.windows_in_role("setting") == [setting], "a second settings window was made"
    desktop.run("wmctrl", "-i", "-c", hex(setting))
    wait_until(lambda: not mapped(desktop, setting), "setting hidden again")


def test_tray_toggle_and_click_hide_and_bring_back_the_character(desktop, desktop_app):
    main = desktop.window("main")
    desktop_app.tray.choose("显示/隐藏")
    wait_until(lambda: not mapped(desktop, main), "main hidden by the toggle entry")
    desktop_app.tray.click()
    wait_until(lambda: mapped(desktop, main), "main shown by a click on the icon")
    desktop_app.tray.click()  # a second click only focuses it
    assert mapped(desktop, main)

    desktop_app.tray.choose("显示/隐藏")
    wait_until(lambda: not mapped(desktop, main), "main hidden again")
    desktop_app.tray.click("SecondaryActivate")
    wait_until(lambda: mapped(desktop, main), "main shown by a middle click on the icon")
    placed_at(desktop, main, 1480, 440)  # where it was before it was hidden


def test_second_launch_brings_the_character_back_and_exits(desktop, desktop_app):
    main = desktop.window("main")
    desktop_app.tray.choose("显示/隐藏")
    wait_until(lambda: not mapped(desktop, main), "main hidden")
    desktop.screenshot("6-main-hidden")

    second = desktop_app.launch(stdout=subprocess.DEVNULL)
    assert second.wait(WAIT_TIMEOUT) == 0
    desktop_app.wait_for_line("Another instance detected, focusing existing window")
    wait_until(lambda: mapped(desktop, main), "main shown by the second launch")
    assert desktop.windows_in_role("main") == [main], "the second launch made a window of its own"
    desktop.screenshot("7-main-back-after-second-launch")


def test_a_start_that_cannot_go_on_says_why_in_a_dialog(desktop, tmp_path, velkora_exe):
    exe = tmp_path / "app" / "velkora"
    exe.parent.mkdir()
    shutil.copy2(velkora_exe, exe)
    (exe.parent / "velkora.db").write_bytes(b"")  # refused: an empty file is no store
    (tmp_path / "rt").mkdir(mode=0o700)
    env = desktop.env()
    env.update(XDG_RUNTIME_DIR=str(tmp_path / "rt"), XDG_DATA_HOME=str(tmp_path / "data"),
               ASAN_OPTIONS="detect_leaks=0:abort_on_error=1")
    process = subprocess.Popen([str(exe)], cwd=exe.parent, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        dialog = desktop.window("start-failure")
        wait_until(lambda: desktop.drawn(dialog), "the dialog drawn")
        assert desktop.title(dialog) == "Velkora"
        desktop.screenshot("start-failure-dialog")
        assert process.poll() is None, "ended before the user read why"
        # A key sent to a window that lacks the focus is a synthetic event, which GTK ignores.
        desktop.run("xdotool", "windowactivate", "--sync", str(dialog), "key", "Return")
        assert process.wait(WAIT_TIMEOUT) == 1
    finally:
        if process.poll() is None:
            process.kill()
    assert "velkora.db is empty" in process.stderr.read()
    assert (exe.parent / "velkora.db").read_bytes() == b""

"""Nobody can see the character while its window is minimised or on another workspace: the page
is told it is hidden and the stage draws nothing, and it draws again once the window is back.
The page is watched through WebKit's remote inspector."""

import time

import pytest

from conftest import inspected_app, wait_until

# Counts the stage's draw calls from now on, in every WebGL context of the page.
COUNT_DRAWS = """(() => {
    if (window.__draws !== undefined) return;
    window.__draws = 0;
    for (const type of [WebGLRenderingContext, WebGL2RenderingContext]) {
        const draw = type.prototype.drawElements;
        type.prototype.drawElements = function (...args) { window.__draws += 1; return draw.apply(this, args); };
    }
})()"""


@pytest.fixture(scope="module")
def character(desktop, tmp_path_factory, velkora_exe):
    app, inspector = inspected_app(desktop, tmp_path_factory.mktemp("visibility"), velkora_exe)
    page = inspector.page("main")
    inspector.evaluate(page, COUNT_DRAWS)
    yield desktop, desktop.window("main"), inspector, page
    if app.process.poll() is None:
        app.quit()


def draws_over(inspector, page, seconds=2.0):
    before = inspector.evaluate(page, "window.__draws")
    time.sleep(seconds)
    return inspector.evaluate(page, "window.__draws") - before


def hidden(inspector, page):
    return inspector.evaluate(page, "document.hidden")


@pytest.mark.parametrize("away, back", [
    (("xdotool", "windowminimize", "{window}"), ("wmctrl", "-i", "-a", "{window}")),
    (("xdotool", "set_desktop", "1"), ("xdotool", "set_desktop", "0")),
], ids=["minimised", "another-workspace"])
def test_the_stage_draws_nothing_while_nobody_can_see_it(character, away, back, request):
    desktop, window, inspector, page = character
    wait_until(lambda: draws_over(inspector, page) > 0, "the stage drawing while it shows")

    desktop.run(*(part.format(window=window) for part in away))
    wait_until(lambda: hidden(inspector, page), "the page told it is hidden")
    time.sleep(0.5)  # a frame already under way may still land
    assert draws_over(inspector, page, 3.0) == 0

    desktop.run(*(part.format(window=window) for part in back))
    wait_until(lambda: not hidden(inspector, page), "the page told it shows again")
    wait_until(lambda: draws_over(inspector, page) > 0, "the stage drawing again")
    desktop.screenshot(f"11-character-back-from-{request.node.callspec.id}")

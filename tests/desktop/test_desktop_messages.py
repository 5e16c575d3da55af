"""A page's large or over-deep message holds up no other window's commands, and each page's calls
are answered in the order it made them. The pages are driven through WebKit's remote inspector."""

import pytest

from conftest import inspected_app, wait_until

MIB = 1024 * 1024
DEEP = "(() => { let v = 0; for (let i = 0; i < 1000; i++) v = [v]; return v; })()"
TOO_DEEP = "Malformed message: JSON nested deeper than 256 levels"


@pytest.fixture(scope="module")
def pages(desktop, tmp_path_factory, velkora_exe):
    """The running app with its character and settings pages, each able to make calls."""
    app, inspector = inspected_app(desktop, tmp_path_factory.mktemp("messages"), velkora_exe)
    main = inspector.page("main")
    inspector.install_calls(main)
    inspector.evaluate(main, "__call('open', 'open_window', {label: 'setting'})")
    setting = inspector.page("setting")
    inspector.install_calls(setting)
    yield app, inspector, main, setting
    if app.process.poll() is None:
        app.quit()


def answered(inspector, page, count):
    return wait_until(lambda: (lambda found: found if len(found) >= count else None)(inspector.answers(page)),
                      f"{count} answers", timeout=120)


def test_large_messages_hold_up_no_other_window_and_their_page_keeps_its_order(pages):
    app, inspector, main, setting = pages
    before_main, before_setting = len(inspector.answers(main)), len(inspector.answers(setting))
    # Both pages live in one web process, so the shell receives the settings page's messages first;
    # three of them, so that the other window's call surely comes while they are being decoded.
    inspector.evaluate(setting, f"""{{
        const text = 'x'.repeat({16 * MIB});
        for (const tag of ['large 1', 'large 2', 'large 3']) __call(tag, 'window:is_maximized', {{text}});
        __call('after the large ones', 'window:is_maximized', {{}});
    }}""")
    inspector.evaluate(main, "__call('other window', 'window:is_maximized', {})")

    other = answered(inspector, main, before_main + 1)[before_main]
    own = answered(inspector, setting, before_setting + 4)[before_setting:]
    assert [answer["tag"] for answer in own] == ["large 1", "large 2", "large 3", "after the large ones"]
    assert all(answer.get("ok") is False for answer in own + [other]), (own, other)
    assert other["at"] < own[2]["at"], "the other window's call waited for the large messages"
    assert app.process.poll() is None


@pytest.mark.parametrize("padding", [0, 1 * MIB], ids=["small", "large"])
def test_an_over_deep_message_is_refused_and_the_app_goes_on(pages, padding):
    app, inspector, main, setting = pages
    before_main, before_setting = len(inspector.answers(main)), len(inspector.answers(setting))
    inspector.evaluate(setting, f"""
        __call('deep', 'save_settings', {{padding: 'x'.repeat({padding}), deep: {DEEP}}});
        __call('next', 'window:is_maximized', {{}});
    """)
    inspector.evaluate(main, "__call('other window', 'window:is_maximized', {})")

    own = answered(inspector, setting, before_setting + 2)[before_setting:]
    assert [(answer["tag"], answer.get("error")) for answer in own] == [("deep", TOO_DEEP), ("next", None)]
    assert own[1]["ok"] is False
    assert answered(inspector, main, before_main + 1)[before_main].get("ok") is False
    assert app.process.poll() is None

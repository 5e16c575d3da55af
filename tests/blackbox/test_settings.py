"""Settings records: stored per key, secrets protected at rest, the backend port read at start."""

import sqlite3

import pytest

AI = {"platform": "openai", "model": "gpt-4o", "base_url": "https://api.example.com/v1",
      "api_key": "sk-live-7Hq2Zp9xW4", "system_prompt": "你好, be brief."}
ACCOUNT = {"username": "ada", "email": "ada@example.com", "password": "correct-horse-battery-staple"}
VOICE = {"enable_voice": True, "wake_word": "hey", "sleep_word": "bye", "stt_engine": "whisper",
         "tts_engine": "edge", "voice_style": "calm"}
MODEL = {"label": "Hiyori", "value": "hiyori", "model_path": "/models/hiyori.model3.json", "model_name": "hiyori"}
LIVE2D = {"live2d_model_label": "Hiyori", "selected_model_option": MODEL}

# (key, a record, the same record changed)
RECORDS = [
    ("ai_settings", AI, {**AI, "model": "gpt-4.1", "api_key": "sk-other"}),
    ("voice_settings", VOICE, {**VOICE, "enable_voice": False}),
    ("live2d_settings", LIVE2D, {"live2d_model_label": "", "selected_model_option": None}),
    ("account_settings", ACCOUNT, {**ACCOUNT, "password": ""}),
    ("backend_settings", {"port": 9123}, {"port": 65535}),
]


def stored_values(database):
    with sqlite3.connect(database) as connection:
        return dict(connection.execute("SELECT key, value FROM settings"))


@pytest.mark.parametrize("key, record, changed", RECORDS, ids=[key for key, _, _ in RECORDS])
def test_a_record_is_saved_read_updated_and_deleted(shared_app, key, record, changed):
    row_id = shared_app.ok("save_settings", {"key": key, "settings": record})
    assert isinstance(row_id, int), f"{key}: save gave {row_id!r}"
    assert shared_app.ok("get_settings", {"key": key}) == record, f"{key}: read back differs"

    assert shared_app.ok("update_settings", {"key": key, "settings": changed, "id": row_id}) is None
    assert shared_app.ok("get_settings", {"key": key}) == changed, f"{key}: update not stored"

    assert shared_app.ok("delete_settings", {"key": key, "id": row_id}) is None
    assert shared_app.ok("get_settings", {"key": key}) is None, f"{key}: still stored after delete"


# (key, record that does not convert, text the error must contain)
BAD_RECORDS = [
    ("ai_settings", {k: v for k, v in AI.items() if k != "system_prompt"}, "system_prompt"),
    ("ai_settings", {**AI, "api_key": 42}, "api_key"),
    ("voice_settings", {**VOICE, "enable_voice": "yes"}, "enable_voice"),
    ("live2d_settings", {"live2d_model_label": "x", "selected_model_option": {"label": "x"}}, "value"),
    ("backend_settings", {"port": 70000}, "port"),
    ("backend_settings", {"port": "9000"}, "port"),
    ("account_settings", [ACCOUNT], "account settings"),
]


@pytest.mark.parametrize("key, record, message", BAD_RECORDS, ids=[f"{k}-{m}" for k, _, m in BAD_RECORDS])
def test_records_that_do_not_convert_are_refused_and_not_stored(shared_app, key, record, message):
    before = shared_app.ok("get_settings", {"key": key})
    answer = shared_app.call("save_settings", {"key": key, "settings": record})
    assert message in answer.get("error", ""), f"{key} {record}: answered {answer}"
    assert shared_app.ok("get_settings", {"key": key}) == before, f"{key}: a refused record was stored"


@pytest.mark.parametrize("cmd, args", [
    ("get_settings", {}),
    ("save_settings", {"settings": {"port": 1}}),
    ("update_settings", {"settings": {"port": 1}, "id": 1}),
    ("delete_settings", {"id": 1}),
])
@pytest.mark.parametrize("key", ["nope", "AI_SETTINGS", "settings", ""])
def test_unknown_keys_are_an_unknown_settings_type(shared_app, cmd, args, key):
    answer = shared_app.call(cmd, {"key": key, **args})
    assert answer.get("error") == "Unknown settings type", f"{cmd} key {key!r}: answered {answer}"


def test_secrets_are_not_stored_in_the_clear_but_read_back_plain(launcher, install):
    app = launcher.start(install)
    app.ok("save_settings", {"key": "ai_settings", "settings": AI})
    app.ok("save_settings", {"key": "account_settings", "settings": ACCOUNT})

    values = stored_values(install.database)
    for key, secret in (("ai_settings", AI["api_key"]), ("account_settings", ACCOUNT["password"])):
        assert key in values, f"{key} not in the settings table: {values}"
        assert secret not in values[key], f"{key} stores its secret in the clear: {values[key]}"
    raw = install.database.read_bytes()
    for secret in (AI["api_key"], ACCOUNT["password"]):
        assert secret.encode() not in raw, f"{secret!r} appears in velkora.db"

    assert app.ok("get_settings", {"key": "ai_settings"}) == AI
    assert app.ok("get_settings", {"key": "account_settings"}) == ACCOUNT
    key_files = [path for path in (install.root / "data").rglob("*") if path.is_file()]
    assert key_files, "no key kept under XDG_DATA_HOME"
    for path in key_files:
        assert path.stat().st_mode & 0o077 == 0, f"{path} is open to other users: {oct(path.stat().st_mode)}"
    assert app.quit() == 0
    again = launcher.start(install)
    assert again.ok("get_settings", {"key": "ai_settings"}) == AI, "secret unreadable after a restart"
    assert again.ok("get_settings", {"key": "account_settings"}) == ACCOUNT, "secret unreadable after a restart"


def test_the_saved_backend_port_is_used_at_the_next_start(launcher, install):
    first = launcher.start(install)
    assert first.wait_for_line("Backend port:") == "Backend port: 8888"
    first.ok("save_settings", {"key": "backend_settings", "settings": {"port": 9123}})
    assert first.quit() == 0

    second = launcher.start(install)
    assert second.wait_for_line("Backend port:") == "Backend port: 9123"


# (value written straight into the settings table, port logged at the next start)
STORED_BACKEND_VALUES = [
    ('{"port": 9555}', 9555),
    ('{"port": 9555, "host": "x"}', 9555),
    ("not json", 8888),
    ('{"port": "9555"}', 8888),
    ('{"port": 70000}', 8888),
    ('{"port": -1}', 8888),
    ('{"port": 95.5}', 8888),
    ("{}", 8888),
    ("[9555]", 8888),
    ("null", 8888),
    ("", 8888),
    ("9555", 8888),
]


@pytest.mark.parametrize("value, port", STORED_BACKEND_VALUES, ids=[repr(v) for v, _ in STORED_BACKEND_VALUES])
def test_an_unreadable_backend_port_falls_back_to_8888(launcher, install, value, port):
    assert launcher.start(install).quit() == 0  # creates the database
    with sqlite3.connect(install.database) as connection:
        connection.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('backend_settings', ?)", (value,))
    app = launcher.start(install)
    assert app.wait_for_line("Backend port:") == f"Backend port: {port}", f"stored {value!r}"
    assert app.ok("get_notes", {"page": 1, "limit": 1})["total"] == 0, f"stored {value!r}: app not serving"

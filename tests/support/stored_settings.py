"""Settings records written into, and read from, an application's database before or after it
runs, as the settings window would have saved them."""

import json
import sqlite3

CREATE_SETTINGS = """CREATE TABLE IF NOT EXISTS settings (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                key TEXT NOT NULL UNIQUE,
                value TEXT NOT NULL,
                created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
                updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
            )"""


def store_setting(database, key, record):
    with sqlite3.connect(database) as db:
        db.execute(CREATE_SETTINGS)
        db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", (key, json.dumps(record)))
    db.close()


def stored_setting(database, key):
    with sqlite3.connect(database) as db:
        row = db.execute("SELECT value FROM settings WHERE key = ?", (key,)).fetchone()
    db.close()
    return json.loads(row[0]) if row else None

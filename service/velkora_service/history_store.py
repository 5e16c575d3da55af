"""The conversation so far, kept in a small SQLite file so the companion remembers across restarts.

One conversation only, bounded to the newest `limit` messages. SQLite calls block, so they all run
on one worker thread that owns the single connection (no locking needed, calls run in order).
"""
import asyncio
import sqlite3
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

_SCHEMA = """
CREATE TABLE IF NOT EXISTS messages (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    role       TEXT NOT NULL CHECK (role IN ('user', 'assistant')),
    content    TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
)
"""


class HistoryStore:
    def __init__(self, path: Path, limit: int):
        self.path = path
        self.limit = limit
        self._worker = ThreadPoolExecutor(max_workers=1, thread_name_prefix="history")
        self._db: sqlite3.Connection | None = None

    def open(self) -> None:
        """Opens or creates the file and table; raises sqlite3.Error when the file is unusable."""
        self._worker.submit(self._open).result()

    def close(self) -> None:
        self._worker.submit(self._close).result()
        self._worker.shutdown()

    async def recent(self) -> list[dict]:
        """The newest messages, oldest first, as {"role", "content"} ready to send upstream."""
        return await asyncio.get_running_loop().run_in_executor(self._worker, self._recent)

    async def append_exchange(self, user_text: str, reply: str) -> None:
        """Stores one answered message and its reply together, then forgets what falls past the limit."""
        await asyncio.get_running_loop().run_in_executor(self._worker, self._append_exchange, user_text, reply)

    def _open(self) -> None:
        # The conversation is the user's alone, also in a file made before this rule (SQLite gives
        # its -wal and -shm files the database file's mode).
        self.path.touch(mode=0o600, exist_ok=True)
        for path in (self.path, *(self.path.with_name(self.path.name + suffix) for suffix in ("-wal", "-shm"))):
            if path.exists():
                path.chmod(0o600)
        db = sqlite3.connect(self.path)
        try:
            # WAL without a sync per commit: a killed process loses nothing (only a power cut could drop
            # the last exchanges), and a chat answer does not wait ~20 ms for the disk.
            db.execute("PRAGMA journal_mode=WAL")
            db.execute("PRAGMA synchronous=NORMAL")
            with db:
                db.execute(_SCHEMA)
        except sqlite3.Error:
            db.close()
            raise
        self._db = db

    def _close(self) -> None:
        if self._db:
            self._db.close()

    def _recent(self) -> list[dict]:
        rows = self._db.execute(
            "SELECT role, content FROM (SELECT id, role, content FROM messages ORDER BY id DESC LIMIT ?) ORDER BY id",
            (self.limit,),
        ).fetchall()
        return [{"role": role, "content": content} for role, content in rows]

    def _append_exchange(self, user_text: str, reply: str) -> None:
        with self._db:  # one transaction: never a question without its answer
            self._db.executemany(
                "INSERT INTO messages (role, content) VALUES (?, ?)", [("user", user_text), ("assistant", reply)]
            )
            self._db.execute(
                "DELETE FROM messages WHERE id NOT IN (SELECT id FROM messages ORDER BY id DESC LIMIT ?)",
                (self.limit,),
            )

"""The conversation so far, kept in SQLite so the companion remembers across restarts.

One conversation only. The newest `window` messages go to the model as they are; older ones are
folded into a running summary (by the model, in the background) and then deleted. Until a fold
succeeds, up to `fold_batch` more messages are sent as they are, so nothing said drops out of view.
"""
import sqlite3
from dataclasses import dataclass

from .sqlite_worker import SqliteWorker

SCHEMA = """
CREATE TABLE IF NOT EXISTS messages (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    role       TEXT NOT NULL CHECK (role IN ('user', 'assistant')),
    content    TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS summary (
    id         INTEGER PRIMARY KEY CHECK (id = 1),
    text       TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);
"""

# Messages kept beyond the window only while folding fails; the reading back stays bounded anyway.
TRANSCRIPT_LIMIT = 500


@dataclass(frozen=True)
class Conversation:
    summary: str  # "" until older talk has been folded
    messages: list[dict]  # oldest first, as {"role", "content"} ready to send upstream


@dataclass(frozen=True)
class Fold:
    """Messages that fell out of the window, to be folded into `summary`."""

    summary: str
    messages: list[dict]
    through_id: int


class HistoryStore:
    def __init__(self, database: SqliteWorker, window: int, fold_batch: int):
        self.path = database.path
        self.window = window
        self.fold_batch = fold_batch
        self._database = database

    async def recent(self) -> Conversation:
        return await self._database.call(self._recent)

    async def append_exchange(self, user_text: str, reply: str) -> None:
        """Stores one answered message and its reply together."""
        await self._database.call(self._append_exchange, user_text, reply)

    async def pending_fold(self) -> Fold | None:
        """The messages due for folding once `fold_batch` of them have left the window; else None."""
        return await self._database.call(self._pending_fold)

    async def store_fold(self, fold: Fold, summary: str) -> None:
        """Keeps the new summary and forgets the messages it now covers, in one transaction."""
        await self._database.call(self._store_fold, fold.through_id, summary)

    async def transcript(self) -> dict:
        """What the user can read back: the summary of folded talk and the messages still kept,
        oldest first, each with its time (UTC, ISO 8601)."""
        return await self._database.call(self._transcript)

    async def clear(self) -> int:
        """Forgets the whole conversation, summary included; answers how many messages went."""
        return await self._database.call(self._clear)

    def _recent(self, db: sqlite3.Connection) -> Conversation:
        rows = db.execute(
            "SELECT role, content FROM (SELECT id, role, content FROM messages ORDER BY id DESC LIMIT ?) ORDER BY id",
            (self.window + self.fold_batch,),
        ).fetchall()
        return Conversation(_summary(db), [{"role": role, "content": content} for role, content in rows])

    def _append_exchange(self, db: sqlite3.Connection, user_text: str, reply: str) -> None:
        with db:  # one transaction: never a question without its answer
            db.executemany(
                "INSERT INTO messages (role, content) VALUES (?, ?)", [("user", user_text), ("assistant", reply)]
            )

    def _pending_fold(self, db: sqlite3.Connection) -> Fold | None:
        rows = db.execute(
            "SELECT id, role, content FROM messages WHERE id NOT IN "
            "(SELECT id FROM messages ORDER BY id DESC LIMIT ?) ORDER BY id",
            (self.window,),
        ).fetchall()
        if len(rows) < self.fold_batch:
            return None
        return Fold(_summary(db), [{"role": role, "content": content} for _, role, content in rows], rows[-1][0])

    def _store_fold(self, db: sqlite3.Connection, through_id: int, summary: str) -> None:
        with db:
            if db.execute("SELECT 1 FROM messages WHERE id = ?", (through_id,)).fetchone() is None:
                return  # cleared while the model was folding: the summary covers forgotten talk
            db.execute(
                "INSERT INTO summary (id, text) VALUES (1, ?) "
                "ON CONFLICT (id) DO UPDATE SET text = excluded.text, updated_at = CURRENT_TIMESTAMP",
                (summary,),
            )
            db.execute("DELETE FROM messages WHERE id <= ?", (through_id,))

    def _transcript(self, db: sqlite3.Connection) -> dict:
        rows = db.execute(
            "SELECT role, content, created_at FROM "
            "(SELECT id, role, content, created_at FROM messages ORDER BY id DESC LIMIT ?) ORDER BY id",
            (TRANSCRIPT_LIMIT,),
        ).fetchall()
        return {
            "summary": _summary(db),
            "messages": [{"role": role, "content": content, "at": _iso_utc(at)} for role, content, at in rows],
        }

    def _clear(self, db: sqlite3.Connection) -> int:
        with db:
            db.execute("DELETE FROM summary")
            return db.execute("DELETE FROM messages").rowcount


def _iso_utc(stamp: str) -> str:
    """SQLite's CURRENT_TIMESTAMP ("2026-12-15 13:05:00", UTC) as ISO 8601 with its zone."""
    return stamp.replace(" ", "T") + "Z"


def _summary(db: sqlite3.Connection) -> str:
    row = db.execute("SELECT text FROM summary WHERE id = 1").fetchone()
    return row[0] if row else ""

"""Memory items about the user, kept in SQLite with a full-text index, and the memory switches.

Every method runs its SQL on the database's worker thread. Texts are compared without case, spaces
or punctuation, so one fact is never kept twice in two spellings.
"""
import re
import sqlite3
import unicodedata
from dataclasses import asdict, dataclass

from .sqlite_worker import SqliteWorker

KINDS = ("fact", "preference", "plan", "relationship")
SOURCES = ("learned", "user")
IMPORTANCE_RANGE = (1, 5)
USER_IMPORTANCE = 4  # what the user adds by hand matters to them

SCHEMA = f"""
CREATE TABLE IF NOT EXISTS memories (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    text            TEXT NOT NULL,
    normalized      TEXT NOT NULL UNIQUE,
    kind            TEXT NOT NULL CHECK (kind IN {KINDS}),
    importance      INTEGER NOT NULL CHECK (importance BETWEEN {IMPORTANCE_RANGE[0]} AND {IMPORTANCE_RANGE[1]}),
    source          TEXT NOT NULL CHECK (source IN {SOURCES}),
    created_at      TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    updated_at      TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    embedding       BLOB,
    embedding_model TEXT
);
CREATE INDEX IF NOT EXISTS memories_by_weight ON memories (importance DESC, updated_at DESC);
-- Indexed as index_terms(text): Chinese has no spaces between words, so each pair of characters
-- is a term. The function is registered on the service's one connection (see register_functions).
CREATE VIRTUAL TABLE IF NOT EXISTS memories_fts USING fts5(terms, tokenize='unicode61');
CREATE TRIGGER IF NOT EXISTS memories_fts_insert AFTER INSERT ON memories BEGIN
    INSERT INTO memories_fts (rowid, terms) VALUES (new.id, index_terms(new.text));
END;
CREATE TRIGGER IF NOT EXISTS memories_fts_delete AFTER DELETE ON memories BEGIN
    DELETE FROM memories_fts WHERE rowid = old.id;
END;
CREATE TRIGGER IF NOT EXISTS memories_fts_update AFTER UPDATE OF text ON memories BEGIN
    UPDATE memories_fts SET terms = index_terms(new.text) WHERE rowid = old.id;
END;
CREATE TABLE IF NOT EXISTS memory_settings (
    id              INTEGER PRIMARY KEY CHECK (id = 1),
    enabled         INTEGER NOT NULL,
    embeddings      INTEGER NOT NULL,
    embedding_model TEXT NOT NULL
);
"""

_COLUMNS = "id, text, kind, importance, source, created_at, updated_at"
_SEPARATORS = re.compile(r"[\W_]+")
# Scripts written without spaces between words: Han, kana, Hangul.
_UNSPACED_RUN = re.compile(r"([\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uac00-\ud7af\uf900-\ufaff]+)")
QUERY_TERMS_LIMIT = 64  # terms of a long message beyond these add time, not relevance


@dataclass(frozen=True)
class MemoryItem:
    id: int
    text: str
    kind: str
    importance: int
    source: str
    created_at: str
    updated_at: str

    def as_json(self) -> dict:
        return asdict(self)


@dataclass(frozen=True)
class NewItem:
    text: str
    kind: str
    importance: int
    source: str
    replaces: int | None = None  # the id of an item this one updates or contradicts


@dataclass(frozen=True)
class MemorySettings:
    enabled: bool = True  # learning and recall
    embeddings: bool = False  # rank by embedding similarity where the platform offers /embeddings
    embedding_model: str = ""

    def as_json(self) -> dict:
        return asdict(self)


def normalized(text: str) -> str:
    return _SEPARATORS.sub("", unicodedata.normalize("NFKC", text).casefold())


def terms_of(text: str) -> list[str]:
    """Words of spaced scripts whole, unspaced runs as overlapping character pairs (a lone character
    as itself): "我的猫Mimi" gives 我的, 的猫, mimi."""
    terms = []
    for word in _SEPARATORS.split(unicodedata.normalize("NFKC", text).casefold()):
        for index, run in enumerate(_UNSPACED_RUN.split(word)):
            if index % 2 == 0:
                terms += [run] if run else []
            else:
                terms += [run[start:start + 2] for start in range(max(len(run) - 1, 1))]
    return terms


def index_terms(text: str) -> str:
    return " ".join(terms_of(text))


def register_functions(db: sqlite3.Connection) -> None:
    """What the index's triggers call; needed on every connection that writes memories."""
    db.create_function("index_terms", 1, index_terms, deterministic=True)


def match_query(message: str) -> str | None:
    """An FTS5 query matching any term of the message, or None when it has none."""
    terms = list(dict.fromkeys(terms_of(message)))[:QUERY_TERMS_LIMIT]
    return " OR ".join(f'"{term}"' for term in terms) or None


class MemoryStore:
    def __init__(self, database: SqliteWorker):
        self._database = database

    # The switches.
    async def settings(self) -> MemorySettings:
        return await self._database.call(_settings)

    async def save_settings(self, settings: MemorySettings) -> None:
        await self._database.call(_save_settings, settings)

    # What the user sees and edits.
    async def search(self, query: str, limit: int) -> list[MemoryItem]:
        return await self._database.call(_list, query, limit)

    async def add(self, item: NewItem) -> tuple[MemoryItem, bool]:
        """The stored item and whether it is new (False: the same text was known and is refreshed)."""
        return await self._database.call(_add, item)

    async def update(self, item_id: int, changes: dict) -> MemoryItem | None:
        """Applies checked `changes` (text, kind, importance); None when there is no such item.
        Raises sqlite3.IntegrityError when the new text is another item's."""
        return await self._database.call(_update, item_id, changes)

    async def delete(self, item_id: int) -> bool:
        return await self._database.call(_delete, item_id)

    async def delete_all(self) -> int:
        return await self._database.call(_delete_all)

    # What learning and recall use.
    async def merge(self, items: list[NewItem]) -> int:
        """Stores learned items in one transaction: replacing, refreshing or adding; the count changed."""
        return await self._database.call(_merge, items)

    async def recall_by_text(self, message: str, related: int, limit: int) -> tuple["MemorySettings", list[MemoryItem]]:
        """The switches and, when on, up to `related` items relevant to `message` followed by the
        weightiest others, `limit` in all; one trip to the database thread, as it is on the reply's path."""
        return await self._database.call(_recall_by_text, message, related, limit)

    async def weighty(self, limit: int, excluding: list[int]) -> list[MemoryItem]:
        return await self._database.call(weighty_items, limit, excluding)

    async def embeddings(self, model: str) -> list[tuple[int, bytes]]:
        return await self._database.call(_embeddings, model)

    async def without_embedding(self, model: str, limit: int) -> list[MemoryItem]:
        return await self._database.call(_without_embedding, model, limit)

    async def store_embeddings(self, model: str, vectors: dict[int, bytes]) -> None:
        await self._database.call(_store_embeddings, model, vectors)

    async def by_ids(self, ids: list[int]) -> list[MemoryItem]:
        return await self._database.call(items_by_ids, ids)


def _item(row) -> MemoryItem:
    return MemoryItem(*row)


def _settings(db: sqlite3.Connection) -> MemorySettings:
    row = db.execute("SELECT enabled, embeddings, embedding_model FROM memory_settings WHERE id = 1").fetchone()
    return MemorySettings(bool(row[0]), bool(row[1]), row[2]) if row else MemorySettings()


def _save_settings(db: sqlite3.Connection, settings: MemorySettings) -> None:
    with db:
        db.execute(
            "INSERT OR REPLACE INTO memory_settings (id, enabled, embeddings, embedding_model) VALUES (1, ?, ?, ?)",
            (settings.enabled, settings.embeddings, settings.embedding_model),
        )


def _list(db: sqlite3.Connection, query: str, limit: int) -> list[MemoryItem]:
    pattern = "%" + query.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_") + "%"
    rows = db.execute(
        f"SELECT {_COLUMNS} FROM memories WHERE text LIKE ? ESCAPE '\\' ORDER BY updated_at DESC, id DESC LIMIT ?",
        (pattern, limit),
    ).fetchall()
    return [_item(row) for row in rows]


def _get(db: sqlite3.Connection, item_id: int) -> MemoryItem | None:
    row = db.execute(f"SELECT {_COLUMNS} FROM memories WHERE id = ?", (item_id,)).fetchone()
    return _item(row) if row else None


def _upsert(db: sqlite3.Connection, item: NewItem) -> tuple[int, bool]:
    """Inside a transaction: the id of the stored item and whether it is new."""
    key = normalized(item.text)
    known = db.execute("SELECT id FROM memories WHERE normalized = ?", (key,)).fetchone()
    if item.replaces is not None and _get(db, item.replaces) is not None:
        if known and known[0] != item.replaces:  # the new text is already another item: keep that one
            db.execute("DELETE FROM memories WHERE id = ?", (item.replaces,))
        else:
            db.execute(
                "UPDATE memories SET text = ?, normalized = ?, kind = ?, importance = ?, "
                "updated_at = CURRENT_TIMESTAMP, embedding = NULL WHERE id = ?",
                (item.text, key, item.kind, item.importance, item.replaces),
            )
            return item.replaces, False
    if known:
        db.execute(
            "UPDATE memories SET importance = max(importance, ?), updated_at = CURRENT_TIMESTAMP WHERE id = ?",
            (item.importance, known[0]),
        )
        return known[0], False
    cursor = db.execute(
        "INSERT INTO memories (text, normalized, kind, importance, source) VALUES (?, ?, ?, ?, ?)",
        (item.text, key, item.kind, item.importance, item.source),
    )
    return cursor.lastrowid, True


def _add(db: sqlite3.Connection, item: NewItem) -> tuple[MemoryItem, bool]:
    with db:
        item_id, new = _upsert(db, item)
    return _get(db, item_id), new


def _merge(db: sqlite3.Connection, items: list[NewItem]) -> int:
    with db:
        for item in items:
            _upsert(db, item)
    return len(items)


def _update(db: sqlite3.Connection, item_id: int, changes: dict) -> MemoryItem | None:
    if _get(db, item_id) is None:
        return None
    if "text" in changes:
        changes = {**changes, "normalized": normalized(changes["text"]), "embedding": None}
    assignments = ", ".join(f"{column} = ?" for column in changes)
    with db:
        db.execute(
            f"UPDATE memories SET {assignments}, updated_at = CURRENT_TIMESTAMP WHERE id = ?",
            (*changes.values(), item_id),
        )
    return _get(db, item_id)


def _delete(db: sqlite3.Connection, item_id: int) -> bool:
    with db:
        return db.execute("DELETE FROM memories WHERE id = ?", (item_id,)).rowcount == 1


def _delete_all(db: sqlite3.Connection) -> int:
    with db:
        return db.execute("DELETE FROM memories").rowcount


def relevant_items(db: sqlite3.Connection, message: str, limit: int) -> list[MemoryItem]:
    """The items sharing most with `message`, best first (bm25 over the index terms)."""
    query = match_query(message)
    if query is None:
        return []
    # Ranked ids first, rows after: joining first makes SQLite rank every match, not just the best.
    hits = db.execute(
        "SELECT rowid FROM memories_fts WHERE memories_fts MATCH ? ORDER BY rank LIMIT ?", (query, limit)
    ).fetchall()
    return items_by_ids(db, [item_id for (item_id,) in hits])


def _recall_by_text(db: sqlite3.Connection, message: str, related: int, limit: int):
    settings = _settings(db)
    if not settings.enabled:
        return settings, []
    items = relevant_items(db, message, related)
    return settings, items + weighty_items(db, limit - len(items), [item.id for item in items])


def weighty_items(db: sqlite3.Connection, limit: int, excluding: list[int]) -> list[MemoryItem]:
    """The most important items, the most recent first among equals."""
    rows = db.execute(
        f"SELECT {_COLUMNS} FROM memories ORDER BY importance DESC, updated_at DESC LIMIT ?",
        (limit + len(excluding),),
    ).fetchall()
    skip = set(excluding)
    return [_item(row) for row in rows if row[0] not in skip][:limit]


def items_by_ids(db: sqlite3.Connection, ids: list[int]) -> list[MemoryItem]:
    found = {item.id: item for item in (_get(db, item_id) for item_id in ids) if item}
    return [found[item_id] for item_id in ids if item_id in found]


def _embeddings(db: sqlite3.Connection, model: str) -> list[tuple[int, bytes]]:
    return db.execute(
        "SELECT id, embedding FROM memories WHERE embedding IS NOT NULL AND embedding_model = ?", (model,)
    ).fetchall()


def _without_embedding(db: sqlite3.Connection, model: str, limit: int) -> list[MemoryItem]:
    rows = db.execute(
        f"SELECT {_COLUMNS} FROM memories WHERE embedding IS NULL OR embedding_model IS NOT ? LIMIT ?", (model, limit)
    ).fetchall()
    return [_item(row) for row in rows]


def _store_embeddings(db: sqlite3.Connection, model: str, vectors: dict[int, bytes]) -> None:
    with db:
        db.executemany(
            "UPDATE memories SET embedding = ?, embedding_model = ? WHERE id = ?",
            [(vector, model, item_id) for item_id, vector in vectors.items()],
        )

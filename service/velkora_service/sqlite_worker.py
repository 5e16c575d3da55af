"""The service's one SQLite file: a single connection owned by a single worker thread.

SQLite calls block, so they all run on that thread, in the order they were asked for (no locking
needed). The conversation and the memories share the file and the thread.
"""
import asyncio
import sqlite3
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import Callable, TypeVar

T = TypeVar("T")


class SqliteWorker:
    def __init__(self, path: Path):
        self.path = path
        self._worker = ThreadPoolExecutor(max_workers=1, thread_name_prefix="sqlite")
        self._db: sqlite3.Connection | None = None

    def open(self, schemas: list[str], functions: Callable[[sqlite3.Connection], None] = lambda _db: None) -> None:
        """Opens or creates the file and its tables, after `functions` registered what the schemas'
        triggers call; raises sqlite3.Error when the file is unusable."""
        self._worker.submit(self._open, schemas, functions).result()

    def close(self) -> None:
        self._worker.submit(self._close).result()
        self._worker.shutdown()

    async def call(self, work: Callable[..., T], *args) -> T:
        """work(connection, *args) run on the worker thread."""
        return await asyncio.get_running_loop().run_in_executor(self._worker, work, self._db, *args)

    def call_blocking(self, work: Callable[..., T], *args) -> T:
        """As call(), for code outside the event loop (benchmarks, start-up)."""
        return self._worker.submit(work, self._db, *args).result()

    def _open(self, schemas: list[str], functions: Callable[[sqlite3.Connection], None]) -> None:
        # The conversation and the memories are the user's alone, also in a file made before this
        # rule (SQLite gives its -wal and -shm files the database file's mode).
        self.path.touch(mode=0o600, exist_ok=True)
        for path in (self.path, *(self.path.with_name(self.path.name + suffix) for suffix in ("-wal", "-shm"))):
            if path.exists():
                path.chmod(0o600)
        db = sqlite3.connect(self.path)
        try:
            functions(db)
            # WAL without a sync per commit: a killed process loses nothing (only a power cut could drop
            # the last exchanges), and a chat answer does not wait ~20 ms for the disk.
            db.execute("PRAGMA journal_mode=WAL")
            db.execute("PRAGMA synchronous=NORMAL")
            with db:
                for schema in schemas:
                    db.executescript(schema)
        except sqlite3.Error:
            db.close()
            raise
        self._db = db

    def _close(self) -> None:
        if self._db:
            self._db.close()

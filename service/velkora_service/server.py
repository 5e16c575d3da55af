"""Runs the service on the already claimed listening socket until SIGINT or SIGTERM."""
import asyncio
import logging
import os
import signal
import socket
import sqlite3

from aiohttp import web

from . import history_store, memory_store
from .app import build_app
from .config import ServiceConfig
from .connection_guard import GuardedSite
from .exit_codes import EXIT_FAILURE
from .sqlite_worker import SqliteWorker

log = logging.getLogger("velkora")


def run(config: ServiceConfig, listener: socket.socket) -> int:
    database = SqliteWorker(config.history_path)
    try:
        database.open([history_store.SCHEMA, memory_store.SCHEMA], memory_store.register_functions)
    except sqlite3.Error as error:
        log.error("Cannot start: chat history %s cannot be opened: %s", config.history_path, error)
        return EXIT_FAILURE
    try:
        asyncio.run(_serve(config, database, listener))
    finally:
        database.close()
    return 0


def announce_ready(descriptor: int) -> None:
    """Tells the core that started us that the port serves: one line, then the pipe is closed."""
    try:
        with os.fdopen(descriptor, "wb", buffering=0) as pipe:
            pipe.write(b"ready\n")
    except OSError as error:
        log.warning("Cannot tell the core we are ready: %s", error)


async def _serve(config: ServiceConfig, database: SqliteWorker, listener: socket.socket) -> None:
    runner = web.AppRunner(build_app(config, database), access_log_format='"%r" %s %Tfs')
    await runner.setup()
    # Open WebSockets are closed on shutdown, so a second is plenty.
    await GuardedSite(runner, listener, shutdown_timeout=1.0).start()
    log.info("Ready: http://127.0.0.1:%d serves /set_setting, /chat, /memories and /ws", config.port)
    if config.ready_fd is not None:
        announce_ready(config.ready_fd)

    stop = asyncio.Event()
    for signal_number in (signal.SIGINT, signal.SIGTERM):
        try:
            asyncio.get_running_loop().add_signal_handler(signal_number, stop.set)
        except (NotImplementedError, RuntimeError):
            pass  # Windows: the core ends us with taskkill /F, which no handler sees anyway
    try:
        await stop.wait()
        log.info("Stopping")
    finally:
        await runner.cleanup()

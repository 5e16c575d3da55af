"""Start-up: check the configuration, claim the port, then load the server and run it until stopped.

The port is claimed before aiohttp is imported: that import is the slow part of start-up. The core
waits for the line "ready" on the descriptor named in VELKORA_READY_FD, written once the server is
up (server.announce_ready); a port taken by another program ends the start with code 3 first.
"""
import errno
import logging
import os
import socket
import sys

from .config import TOKEN_VARIABLE, ConfigError, load_config
from .exit_codes import EXIT_BAD_ARGUMENTS, EXIT_FAILURE, EXIT_PORT_IN_USE

log = logging.getLogger("velkora")


def configure_logging() -> None:
    # stderr is line-buffered even into a file, so python.log is complete when the core kills us.
    logging.basicConfig(
        stream=sys.stderr, level=logging.INFO, format="%(asctime)s %(levelname)s %(name)s: %(message)s"
    )


def claim_port(port: int) -> socket.socket:
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        if os.name == "nt":
            # On Windows SO_REUSEADDR would let us share a port another program holds; ask for the opposite.
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_EXCLUSIVEADDRUSE, 1)
        else:
            # Lets a restart rebind while the last run's connections sit in TIME_WAIT; a live listener still blocks us.
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(128)
        listener.setblocking(False)
    except OSError:
        listener.close()
        raise
    return listener


def main(argv: list[str], service_dir: str) -> int:
    configure_logging()
    try:
        config = load_config(argv, service_dir)
    except ConfigError as error:
        log.error("Cannot start: %s", error)
        return EXIT_BAD_ARGUMENTS

    try:
        listener = claim_port(config.port)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            log.error("Cannot start: port %d on 127.0.0.1 is already in use", config.port)
            return EXIT_PORT_IN_USE
        log.error("Cannot start: cannot listen on 127.0.0.1:%d: %s", config.port, error.strerror or error)
        return EXIT_FAILURE
    log.info(
        "Velkora companion service starting on 127.0.0.1:%d (pid %d, Python %s at %s)",
        config.port, os.getpid(), sys.version.split()[0], sys.executable,
    )
    if config.token is None:
        log.warning("%s is not set (started by hand?): requests are not checked for the core's token", TOKEN_VARIABLE)

    try:
        from .server import run
    except ImportError as error:
        log.error(
            "Cannot start: Python module %r is missing for %s (Debian: python3-aiohttp)", error.name, sys.executable
        )
        return EXIT_FAILURE
    return run(config, listener)

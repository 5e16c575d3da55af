"""The service's configuration: the command line plus a few environment variables, checked up front."""
import argparse
import os
from dataclasses import dataclass
from pathlib import Path

HISTORY_FILE_NAME = "chat_history.db"
DEFAULT_LLM_TIMEOUT_SECONDS = 25.0  # the core gives each request 30 s; leave it room to answer our error
HISTORY_WINDOW = 20  # recent messages sent upstream as they are: ten exchanges
FOLD_BATCH = 8  # older messages folded into the summary at once (until then they are sent too)
TOKEN_VARIABLE = "VELKORA_SERVICE_TOKEN"  # the core's private key for this run; never logged
READY_VARIABLE = "VELKORA_READY_FD"  # the descriptor on which the core waits for "ready\n"


class ConfigError(ValueError):
    """A bad argument or environment value; its text is the one line shown before exiting."""


@dataclass(frozen=True)
class ServiceConfig:
    port: int
    service_dir: Path
    data_dir: Path  # where the service writes its own files; the service directory unless told
    llm_timeout_seconds: float
    # None: wait for a clip's own length plus a grace period before speaking the next one.
    tts_done_timeout_seconds: float | None
    # None: started by hand, without the core; no request is checked for a token.
    token: str | None = None
    # None: nobody waits for the word; otherwise written once the port serves, then closed.
    ready_fd: int | None = None

    @property
    def history_path(self) -> Path:
        return self.data_dir / HISTORY_FILE_NAME


class _OneLineParser(argparse.ArgumentParser):
    def error(self, message: str):
        raise ConfigError(message)


def _parse_args(argv: list[str]) -> argparse.Namespace:
    parser = _OneLineParser(prog="run_server.py", add_help=False)
    parser.add_argument("--port", required=True)
    parser.add_argument("--data-dir")
    return parser.parse_args(argv)


def parse_port(argv: list[str]) -> int:
    port_text = _parse_args(argv).port
    if not (port_text.isascii() and port_text.isdigit()) or not 1 <= int(port_text) <= 65535:
        raise ConfigError(f"--port must be a whole number from 1 to 65535, got {port_text!r}")
    return int(port_text)


def _seconds_from_env(name: str) -> float | None:
    text = os.environ.get(name)
    if text is None:
        return None
    try:
        seconds = float(text)
    except ValueError:
        seconds = -1.0
    if not 0 < seconds < 3600:
        raise ConfigError(f"{name} must be a number of seconds above 0 and below 3600, got {text!r}")
    return seconds


def _ready_fd_from_env() -> int | None:
    text = os.environ.pop(READY_VARIABLE, None)  # our children must not write to the core
    if text is None:
        return None
    if not (text.isascii() and text.isdigit()):
        raise ConfigError(f"{READY_VARIABLE} must be a descriptor number, got {text!r}")
    return int(text)


def load_config(argv: list[str], service_dir: str) -> ServiceConfig:
    return ServiceConfig(
        port=parse_port(argv),
        service_dir=Path(service_dir),
        data_dir=Path(_parse_args(argv).data_dir or service_dir),
        llm_timeout_seconds=_seconds_from_env("VELKORA_LLM_TIMEOUT") or DEFAULT_LLM_TIMEOUT_SECONDS,
        tts_done_timeout_seconds=_seconds_from_env("VELKORA_TTS_DONE_TIMEOUT"),
        # Taken out of the environment, so that no process we start inherits it.
        token=os.environ.pop(TOKEN_VARIABLE, None) or None,
        ready_fd=_ready_fd_from_env(),
    )

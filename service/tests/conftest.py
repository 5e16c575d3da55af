"""Fixtures: the real service started from a fresh copy of its files, and a fake model service."""
import sys
from pathlib import Path

import pytest

# The pure helpers (sentence splitting) are tested in-process too, and the fake model knows the
# service's instructions for its background requests.
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from fake_model import FakeModel  # noqa: E402
from service_process import SYSTEM_PYTHON, RunningService, copy_service, start_service_in  # noqa: E402


@pytest.fixture
def bin_dir(tmp_path: Path) -> Path:
    """The service's files copied to a fresh directory, so its history file is the test's own."""
    return copy_service(tmp_path / "bin")


@pytest.fixture
def start_service(bin_dir: Path):
    """start_service(python=..., **env) runs the service from bin_dir; every one started is stopped afterwards."""
    started: list[RunningService] = []

    def start(python: str = SYSTEM_PYTHON, **env: str) -> RunningService:
        started.append(start_service_in(bin_dir, python, **env))
        return started[-1]

    yield start
    for service in started:
        service.stop()


@pytest.fixture(scope="module")
def shared_service(tmp_path_factory):
    """One service for a module whose tests do not depend on each other's state."""
    service = start_service_in(copy_service(tmp_path_factory.mktemp("bin")), VELKORA_LLM_TIMEOUT="1")
    yield service
    service.stop()


@pytest.fixture(scope="session")
def fake_model_server():
    model = FakeModel().start()
    yield model
    model.stop()


@pytest.fixture
def fake_model(fake_model_server: FakeModel) -> FakeModel:
    fake_model_server.clear()
    fake_model_server.answer_with()
    fake_model_server.answer_background_with()
    fake_model_server.call_tools_with()
    return fake_model_server

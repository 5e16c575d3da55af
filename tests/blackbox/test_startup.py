"""Start-up that cannot succeed ends with an error instead of a half-working application."""

import subprocess

import pytest

from conftest import START_TIMEOUT


def make_directory(path):
    path.mkdir()


def write_garbage(path):
    path.write_bytes(b"this is not a database\n" * 400)


@pytest.mark.parametrize("spoil", [make_directory, write_garbage], ids=["directory", "not a database"])
def test_start_fails_when_the_database_cannot_be_opened(install, spoil):
    spoil(install.database)
    result = subprocess.run([str(install.exe), "--web"], cwd=install.exe.parent, env=install.env(),
                            capture_output=True, text=True, timeout=START_TIMEOUT)
    assert result.returncode != 0, f"exit code 0; stdout: {result.stdout}"
    assert "Failed to initialize database" in result.stderr, f"stderr: {result.stderr}"

"""A damaged store is set aside and rebuilt, never written to; what is not a store is refused; the
store, its backups and the logs are the user's alone."""

import subprocess

import pytest

from conftest import START_TIMEOUT

NOTE_COUNT = 120
BODY = "." * 1024


def note(n):
    return {"title": f"note {n}", "content": f"{n}{BODY}", "bg_color": "#fff"}


def spoil_middle(path):
    """Overwrites 4 KiB in the middle of the file, as a failing disk might."""
    data = bytearray(path.read_bytes())
    at = len(data) // 2 // 4096 * 4096
    data[at:at + 4096] = bytes((i * 7 + 13) % 256 for i in range(4096))
    path.write_bytes(bytes(data))


def test_a_damaged_store_is_not_written_to_and_its_readable_notes_survive(launcher, install):
    first = launcher.start(install)
    for n in range(1, NOTE_COUNT + 1):
        first.ok("add_note", {"note": note(n)})
    assert first.quit() == 0
    for backup in (install.root / "app" / "backups").iterdir():
        backup.unlink()  # every note must come from the damaged file itself
    spoil_middle(install.database)
    damaged = install.database.read_bytes()

    app = launcher.start(install)
    notice = app.ok("get_startup_notice")
    assert notice and "已损坏" in notice, notice
    page = app.ok("get_notes", {"page": 1, "limit": 1000})
    assert NOTE_COUNT // 2 < page["total"] < NOTE_COUNT, f"{page['total']} notes after salvage"
    for found in page["data"]:
        n = int(found["title"].removeprefix("note "))
        assert found["id"] == n and found["content"] == f"{n}{BODY}", found["title"]
    assert f"{page['total']} 条" in notice, notice

    added = app.ok("add_note", {"note": note("after")})
    assert added > NOTE_COUNT, "a salvaged note's id was given out again"
    aside = list(install.database.parent.glob("velkora.db.damaged-*"))
    assert len(aside) == 1, aside
    assert aside[0].read_bytes() == damaged, "the damaged file was written to"


def test_a_sound_store_has_no_notice(app):
    assert app.ok("get_startup_notice") is None


@pytest.mark.parametrize("contents", [b"", b"SQLite format 3\0" + b"\xff" * 100],
                         ids=["empty file", "a header and nothing more"])
def test_an_empty_or_truncated_file_is_refused_and_left_as_it_is(install, contents):
    install.database.write_bytes(contents)
    result = subprocess.run([str(install.exe), "--web"], cwd=install.exe.parent, env=install.env(),
                            capture_output=True, text=True, timeout=START_TIMEOUT)
    assert result.returncode == 1, f"exit code {result.returncode}; stdout: {result.stdout}"
    assert "Failed to initialize database" in result.stderr, result.stderr
    assert install.database.read_bytes() == contents


def test_store_backups_and_log_are_owner_only_and_existing_ones_are_tightened(launcher, install):
    install.bin.mkdir()  # the service's log goes there
    first = launcher.start(install)
    assert first.quit() == 0
    backups = install.root / "app" / "backups"
    log = install.bin / "python.log"
    assert install.database.stat().st_mode & 0o777 == 0o600
    assert backups.stat().st_mode & 0o777 == 0o700
    assert [b.stat().st_mode & 0o777 for b in backups.iterdir()] == [0o600]
    assert log.stat().st_mode & 0o777 == 0o600

    for path in (install.database, log, *backups.iterdir()):
        path.chmod(0o644)
    backups.chmod(0o755)
    launcher.start(install).quit()
    for path in (install.database, log, *backups.iterdir()):
        assert path.stat().st_mode & 0o777 == 0o600, path
    assert backups.stat().st_mode & 0o777 == 0o700

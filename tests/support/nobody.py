"""Running a program as the ordinary user nobody from tests that run as root."""

import tempfile
from pathlib import Path

NOBODY = 65534


def directory_nobody_reaches(prefix):
    """A new directory under the system's temporary directory that nobody can enter: pytest's own
    temporary directories are root's alone. The caller removes it."""
    path = Path(tempfile.mkdtemp(prefix=prefix))
    path.chmod(0o755)
    return path

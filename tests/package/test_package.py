"""The Debian package: its contents, installed with dpkg, run from /usr/bin as an ordinary user
(nobody, with a private home) who gets the database under the XDG data directory and the
service's log under the XDG state directory, and removed without leaving a file behind.

Needs root (dpkg) and the package from scripts/package.sh in $VELKORA_DEB."""

import os
import re
import shutil
import signal
import subprocess
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from free_port import free_port  # noqa: E402  (found through the path above)
from nobody import NOBODY, directory_nobody_reaches  # noqa: E402
from output_lines import OutputLines  # noqa: E402
from stored_settings import store_setting  # noqa: E402
from waiting import wait_until  # noqa: E402

APP_ID = "com.hollenby.velkora"
TIMEOUT = 60.0


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=120)


@pytest.fixture(scope="module")
def deb():
    path = Path(os.environ.get("VELKORA_DEB", ""))
    if not path.is_file():
        pytest.fail("no package in $VELKORA_DEB: build one with scripts/package.sh", pytrace=False)
    if os.geteuid() != 0:
        pytest.fail("the package test installs with dpkg and needs root", pytrace=False)
    return path


@pytest.fixture(scope="module")
def installed(deb):
    assert run("dpkg-query", "-W", "-f", "${Status}", "velkora").stdout != "install ok installed", \
        "velkora is installed already; the test will not replace it"
    result = run("dpkg", "-i", str(deb))
    assert result.returncode == 0, f"dpkg -i: {result.stdout}{result.stderr}"
    files = [Path(line) for line in run("dpkg", "-L", "velkora").stdout.splitlines()]
    try:
        yield files
    finally:
        result = run("dpkg", "--purge", "velkora")
        assert result.returncode == 0, f"dpkg --purge: {result.stdout}{result.stderr}"
    left = [str(path) for path in files if path.is_file() or path.is_symlink()]
    assert not left, f"left behind after removal: {left}"
    assert not Path("/usr/lib/velkora").exists()


def test_contents_and_declared_dependencies(deb):
    listing = run("dpkg-deb", "-c", str(deb)).stdout
    for path in ("./usr/bin/velkora", "./usr/lib/velkora/run_server.py", "./usr/lib/velkora/velkora_service/app.py",
                 f"./usr/share/applications/{APP_ID}.desktop", f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
                 *(f"./usr/share/icons/hicolor/{n}x{n}/apps/velkora.png" for n in (16, 32, 48, 64, 128, 256))):
        assert re.search(rf" {re.escape(path)}$", listing, re.M), f"{path} missing from the package"
    owners = set(re.findall(r"^\S+ (\S+) ", listing, re.M))
    assert owners == {"root/root"}, owners
    depends = run("dpkg-deb", "-f", str(deb), "Depends").stdout
    for needed in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libgtk-layer-shell0", "libsqlite3-0", "python3-aiohttp"):
        assert needed in depends, f"{needed} not in Depends: {depends}"


def test_installed_files_validate(installed):
    assert run("desktop-file-validate", f"/usr/share/applications/{APP_ID}.desktop").returncode == 0
    result = run("appstreamcli", "validate", "--no-net", f"/usr/share/metainfo/{APP_ID}.metainfo.xml")
    assert result.returncode == 0, result.stdout + result.stderr


def service_processes():
    """(pid, uid, argv) of every running companion service."""
    found = []
    for proc in Path("/proc").iterdir():
        try:
            argv = (proc / "cmdline").read_bytes().decode(errors="replace").split("\0")
            uid = int(re.search(r"^Uid:\s+(\d+)", (proc / "status").read_text(), re.M).group(1))
        except (OSError, AttributeError, ValueError):
            continue
        if any(arg.endswith("run_server.py") for arg in argv):
            found.append((int(proc.name), uid, argv))
    return found


def children_of(parent):
    pids = []
    for proc in Path("/proc").iterdir():
        try:
            if proc.name.isdigit() and int((proc / "stat").read_text().rsplit(")", 1)[1].split()[1]) == parent:
                pids.append(int(proc.name))
        except (OSError, IndexError, ValueError):
            continue
    return pids


@pytest.fixture
def nobody_dir():
    path = directory_nobody_reaches("velkora-package-")
    yield path
    shutil.rmtree(path, ignore_errors=True)


def test_an_ordinary_user_keeps_data_and_logs_in_xdg_directories(installed, nobody_dir):
    home = nobody_dir / "home"
    runtime = nobody_dir / "rt"
    data = home / ".local/share/velkora"
    state = home / ".local/state/velkora"
    data.mkdir(parents=True)
    store_setting(data / "velkora.db", "backend_settings", {"port": free_port()})
    runtime.mkdir(mode=0o700)
    for path in (runtime, *home.rglob("*"), home):
        os.chown(path, NOBODY, NOBODY)
    env = ["env", "-i", f"HOME={home}", f"XDG_RUNTIME_DIR={runtime}", "PATH=/usr/bin:/bin", "LANG=C.UTF-8"]
    app = subprocess.Popen(["runuser", "-u", "nobody", "--", *env, "/usr/bin/velkora", "--web"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, encoding="utf-8",
                           errors="replace", cwd="/")
    output = OutputLines()
    output.follow(app)
    try:
        output.wait_for(f'Database path: "{data / "velkora.db"}"', TIMEOUT, app)
        output.wait_for("[Python Server] 服务就绪", TIMEOUT, app)
        services = [s for s in service_processes() if s[1] == NOBODY]
        assert len(services) == 1, f"companion services of nobody: {services}"
        argv = services[0][2]
        assert "/usr/lib/velkora/run_server.py" in argv, argv
        assert argv[argv.index("--data-dir") + 1] == str(data), argv
        wait_until(lambda: "Ready:" in (state / "python.log").read_text(), "the service's log saying it is ready")
        # Both written by the user's programs: the service's history and the store's backup.
        assert (data / "chat_history.db").stat().st_uid == NOBODY
        assert [backup.stat().st_uid for backup in (data / "backups").iterdir()] == [NOBODY]
    finally:
        # runuser started velkora as its child; end that one, as a session does at logout.
        for pid in children_of(app.pid):
            os.kill(pid, signal.SIGTERM)
        try:
            app.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            app.kill()
            raise
    assert not [s for s in service_processes() if s[1] == NOBODY], "the service outlived the app"
    assert not list(Path("/usr/lib/velkora").rglob("__pycache__")), "the service wrote into /usr/lib/velkora"

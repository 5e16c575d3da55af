#!/usr/bin/env bash
# Installs what is missing, checks the style (scripts/lint.sh), builds, and runs every test: C++
# unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, the front end's unit tests,
# black-box tests of the executable through the web shell, browser tests of the front end against
# it, desktop tests of its real windows on a private X server and on headless Wayland compositors,
# and the Debian package built, installed, run as an ordinary user and removed (that stage needs
# root: it runs dpkg).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
bash "$root/scripts/install-deps.sh"
install_ui_packages

# Style first: a finding fails the run in a minute, before the long build.
bash "$root/scripts/lint.sh"

jobs=$(nproc)
tests_build="$root/build-tests"
cmake -S "$root" -B "$tests_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKORA_SANITIZE=ON -DVELKORA_BENCHMARKS=OFF >/dev/null
cmake --build "$tests_build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== C++ unit tests (ASan + UBSan)"
ctest --test-dir "$tests_build" --output-on-failure -j "$jobs"

echo "== Fuzzing command decoding and the JSON helpers (libFuzzer, 45 s)"
fuzz_build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKORA_FUZZ=ON \
  -DVELKORA_TESTS=OFF -DVELKORA_BENCHMARKS=OFF >/dev/null
cmake --build "$fuzz_build" --target velkora_fuzz_commands -j "$jobs"
fuzz_finds=$(mktemp -d)  # new inputs go here; the kept corpus stays as committed
"$fuzz_build/tests/fuzz/velkora_fuzz_commands" -max_total_time=45 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$fuzz_finds" "$root/tests/fuzz/corpus"
rm -rf "$fuzz_finds"

echo "== Front-end unit tests"
(cd "$root/ui" && npm test --silent)

echo "== Black-box tests of the executable"
VELKORA_EXE="$tests_build/velkora" /usr/bin/python3 -m pytest -q "$root/tests/blackbox"

echo "== Crash test: SIGKILL during autosaves"
VELKORA_EXE="$tests_build/velkora" /usr/bin/python3 "$root/scripts/crash_test.py" 5

echo "== Browser tests of the front end (Chromium against the web shell)"
(cd "$root/ui" && VELKORA_EXE="$tests_build/velkora" npm run e2e --silent)

echo "== Desktop tests (own Xvfb screen, window manager and session bus)"
VELKORA_EXE="$tests_build/velkora" VELKORA_SCREENSHOTS="$tests_build/desktop-screenshots" \
  /usr/bin/python3 -m pytest -q "$root/tests/desktop"

echo "== Wayland tests (headless sway and weston)"
VELKORA_EXE="$tests_build/velkora" /usr/bin/python3 -m pytest -q "$root/tests/wayland"

echo "== Debian package (built, installed with dpkg, run as nobody, removed)"
# The tested executable is packaged: a second, release build would double the build time here.
deb=$(VELKORA_PACKAGE_EXE="$tests_build/velkora" bash "$root/scripts/package.sh" "$tests_build/package" | tail -n 1)
VELKORA_DEB="$deb" /usr/bin/python3 -m pytest -q "$root/tests/package"

echo "== Companion service tests"
/usr/bin/python3 -m pytest -q "$root/service/tests"

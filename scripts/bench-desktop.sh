#!/usr/bin/env bash
# Builds the application (release settings) and the bare GTK + WebKitGTK window that serves as its
# floor, then measures both on a private Xvfb screen: launch until the character window's page
# shows the answer of its first command, and the memory of the whole process tree when idle.
# Usage: scripts/bench-desktop.sh [--launches N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cmake --build "$root/build" --target velkora_desktop_floor
/usr/bin/python3 "$root/bench/desktop_bench.py" "$root/build/velkora" "$root/build/bench/velkora_desktop_floor" "$@"

#!/usr/bin/env bash
# Builds the application (release settings) and the bare GTK + WebKitGTK window that serves as its
# floor, then measures both on a private Xvfb screen: launch until the character window's page
# shows the answer of its first command, and the memory of the whole process tree when idle; then
# the application's CPU and memory while idle, asleep and hidden, and with --soak-minutes N (60 for
# the hour) its memory over N minutes of use.
# Usage: scripts/bench-desktop.sh [--launches N] [--window S] [--soak-minutes N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cmake --build "$root/build" --target velkora_desktop_floor
launches=()
idle=()
while (($#)); do
  case "$1" in
    --launches) launches+=("$1" "$2") ;;
    *) idle+=("$1" "$2") ;;
  esac
  shift 2
done
/usr/bin/python3 "$root/bench/desktop_bench.py" "$root/build/velkora" "$root/build/bench/velkora_desktop_floor" "${launches[@]}"
/usr/bin/python3 "$root/bench/desktop_idle_bench.py" "$root/build/velkora" "${idle[@]}"

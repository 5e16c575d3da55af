#!/usr/bin/env bash
# Measures the companion service bridge through the web shell: events forwarded from a stand-in
# service to a page, and the time "chat" adds. Figures in docs/benchmarks.md.
# Usage: scripts/bench-bridge.sh [--events N] [--paced N] [--chats N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/build.sh"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
VELKORA_EXE="$root/build/velkora" exec /usr/bin/python3 "$root/bench/service_bridge_bench.py" "$@"

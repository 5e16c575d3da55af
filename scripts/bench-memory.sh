#!/usr/bin/env bash
# Measures recall over 10,000 memory items and the time it adds to a chat; figures in docs/benchmarks.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
exec /usr/bin/python3 "$root/service/bench_memory.py" "$@"

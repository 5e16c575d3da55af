#!/usr/bin/env bash
# Measures the voice turn and streamed replies (end of speech to first clip, recognition speed,
# typed chat's first clip with and without streaming); figures in docs/benchmarks.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load average: $(cut -d" " -f1-3 /proc/loadavg)"
exec /usr/bin/python3 "$root/service/bench_voice.py" "$@"

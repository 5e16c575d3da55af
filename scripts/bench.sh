#!/usr/bin/env bash
# Builds the application and its benchmarks into build/ (release settings) and runs them.
# Usage: scripts/bench.sh [Google Benchmark options, e.g. --benchmark_filter=Bridge]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/build.sh"
cmake --build "$root/build" --target velkora_bench
VELKORA_EXE="$root/build/velkora" "$root/build/bench/velkora_bench" "$@"

#!/usr/bin/env bash
# Front-end figures: embedded size and page start-up times in headless Chromium (see
# docs/benchmarks.md). Builds build/ first. Usage: scripts/bench-ui.sh [loads per page]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/ui"
VELKORA_EXE="${VELKORA_EXE:-$root/build/velkora}" node bench/page-load.mjs "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs Velkora. Arguments go to the application
# (e.g. --web to use it from a browser).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "$root/build/velkora" "$@"

#!/usr/bin/env bash
# Figures for the character: frame time of the default model, idle CPU, download size.
# Runs the front end's dev server and headless Chromium; prints, checks nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
install_ui_packages

cd "$root/ui"
port=5199
# Started directly (not through npx), so that the trap ends the server itself.
node_modules/.bin/vite --host 127.0.0.1 --port "$port" --strictPort >/dev/null 2>&1 &
server=$!
trap 'kill "$server"' EXIT
for _ in $(seq 50); do
  curl -sf "http://127.0.0.1:$port/character-demo.html" >/dev/null && break
  sleep 0.2
done
node tools/character-models/bench.mjs "http://127.0.0.1:$port"

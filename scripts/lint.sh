#!/usr/bin/env bash
# Checks the style of every part: C++ format (clang-format), the front end (ESLint, vue-tsc) and the
# Python (flake8). With --tidy it also runs clang-tidy over src/, which takes minutes.
# Runs every check, names each that failed, and exits non-zero if any did.
# Usage: scripts/lint.sh [--tidy]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"

tidy=false
for arg in "$@"; do
  case "$arg" in
    --tidy) tidy=true ;;
    *) echo "usage: scripts/lint.sh [--tidy]" >&2; exit 2 ;;
  esac
done

failed=()
check() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name"
  if "$@"; then
    echo "   ok ($((SECONDS - start)) s)"
  else
    echo "   FAILED: $name ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
}

cxx_files() {
  (cd "$root" && find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
}

clang_format() {
  cxx_files | (cd "$root" && xargs -0 clang-format-14 --dry-run -Werror)
}

flake8_python() {
  (cd "$root" && /usr/bin/python3 -m flake8 service tests bench ui/e2e/fake-service)
}

clang_tidy() {
  local build="$root/build-tidy"
  # Only the compile commands are needed, not a build.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELKORA_TESTS=OFF \
    -DVELKORA_BENCHMARKS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || return 1
  # Findings are errors (.clang-tidy), so run-clang-tidy fails on any; its chatter is dropped.
  run-clang-tidy-14 -quiet -p "$build" -j "$(nproc)" "$root/src/" 2>&1 |
    grep -v -e '^clang-tidy-14 ' -e 'warnings\? generated' -e 'Use -header-filter' -e '^Suppressed '
  local statuses=("${PIPESTATUS[@]}")
  ((statuses[0] == 0))
}

install_ui_packages
check "C++ format (clang-format, .clang-format)" clang_format
check "Python (flake8, .flake8)" flake8_python
check "Front end (ESLint, ui/eslint.config.js)" bash -c "cd '$root/ui' && npx eslint --max-warnings 0 ."
check "Front end types (vue-tsc)" bash -c "cd '$root/ui' && npx vue-tsc --noEmit"
if $tidy; then
  check "C++ checks (clang-tidy, .clang-tidy)" clang_tidy
fi

if ((${#failed[@]})); then
  printf 'Style checks failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "Style checks passed."

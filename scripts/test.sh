#!/usr/bin/env bash
# Installs what the program and its tests need, builds everything and runs
# every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh"
BUILD_DIR="${CORVANE_BUILD_DIR:-$ROOT/build}"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
# Every file also compiles with clang: a syntax-only pass over the build's
# own commands (tools/clang_check.py). CORVANE_CLANG_CHECK=0 skips it.
if [ "${CORVANE_CLANG_CHECK:-1}" != 0 ]; then
  python3 "$ROOT/tools/clang_check.py" "$BUILD_DIR" "$(nproc)"
fi

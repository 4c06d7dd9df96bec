#!/usr/bin/env bash
# Installs what the program and its tests need, builds everything, runs
# every test, then checks that every source file also compiles with clang.
# Says how long each part took.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
started=$SECONDS
bash "$ROOT/scripts/build.sh"
built=$SECONDS
BUILD_DIR="${CORVANE_BUILD_DIR:-$ROOT/build}"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
tested=$SECONDS
echo "build: $((built - started)) s, tests: $((tested - built)) s on $(nproc) cores"
# Every source file also compiles with clang: a syntax-only pass over the
# build's own commands, in parallel (tools/clang_check.py); it fails on a
# file clang refuses. CORVANE_CLANG_CHECK=0 skips it.
if [ "${CORVANE_CLANG_CHECK:-1}" != 0 ]; then
  python3 "$ROOT/tools/clang_check.py" "$BUILD_DIR" "$(nproc)"
  echo "clang check: $((SECONDS - tested)) s on $(nproc) cores"
fi

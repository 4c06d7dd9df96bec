#!/usr/bin/env bash
# Configures build/ and builds the targets named on the command line, or
# everything (the program, its libraries, the tests and the benchmarks) when
# none is named. CORVANE_JOBS sets how many compile at once (default: the
# machine's cores); CORVANE_BUILD_DIR another build folder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${CORVANE_BUILD_DIR:-$ROOT/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths inside the tree are hashed relative to it, so every checkout of the
# tree shares one cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" --parallel "${CORVANE_JOBS:-$(nproc)}" "${targets[@]}"

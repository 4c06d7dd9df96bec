#!/usr/bin/env bash
# Makes the Debian package of the program in its own build folder
# (build-package/, or $CORVANE_PACKAGE_DIR) with the tests and benchmarks left
# out, then has lintian check it. Prints the package's path.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${CORVANE_PACKAGE_DIR:-$ROOT/build-package}"
bash "$ROOT/scripts/install-deps.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The developers' build type, so that their compiler cache serves this build
# too; the package is stripped. Under /usr the libraries go to the
# architecture's folder, /usr/lib/<triplet>/corvane.
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --parallel "${CORVANE_JOBS:-$(nproc)}" --target package
DEB="$(ls -t "$BUILD_DIR"/corvane_*.deb | head -1)"
if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are shown.
  lintian --fail-on error "$DEB"
else
  echo "lintian is not installed: the package was not checked" >&2
fi
echo "$DEB"

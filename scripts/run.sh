#!/usr/bin/env bash
# Installs what the program needs, builds the program alone (no test or
# benchmark) and starts it on the embedded database of the program folder
# ($CORVANE_HOME, or ~/.local/share/corvane).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh" corvane
exec "${CORVANE_BUILD_DIR:-$ROOT/build}/corvane" "$@"

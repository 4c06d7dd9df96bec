#!/usr/bin/env bash
# Installs every Debian package the program, its tests and its benchmarks need.
# Runs apt-get update only when something is missing, so a second run is quick.
set -euo pipefail

# What the installed program needs (the Debian package depends on these)...
mapfile -t RUNTIME < <(awk '!/^[[:space:]]*(#|$)/ { print $1 }' "$(dirname "$0")/runtime-packages.txt")
# ...and what building, testing, benchmarking and packaging it needs besides
# (dpkg-dev computes the package's dependencies, lintian checks the package).
PACKAGES=(
  "${RUNTIME[@]}"
  build-essential cmake ninja-build ccache pkg-config dpkg-dev lintian
  clang python3
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqt6sql6-ibase qt6-serialport-dev libqt6svg6
  libgl-dev
  firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev libfbclient2
  libicu-dev libzint-dev libcups2-dev libsimpleini-dev
  cups cups-client cups-daemon
  fonts-noto-cjk fonts-wqy-zenhei fonts-dejavu-core
  xvfb xauth poppler-utils zbar-tools imagemagick
  qt6-base-private-dev xdotool
  unicode-data libbz2-dev bzip2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  # A Debian installed with a root password alone has no sudo: say how to
  # install the packages instead of failing on a missing command. "su -"
  # (a login shell) gives root its own PATH; plain "su -c" keeps the
  # caller's, and dpkg then stops on programs it finds only in /usr/sbin.
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: packages missing (${missing[*]}) and there is no sudo on this machine." >&2
    echo "install-deps: run once as root: su - -c 'bash $(cd "$(dirname "$0")" && pwd)/install-deps.sh', then run this command again." >&2
    exit 1
  fi
  SUDO="sudo"
fi
# Root reached without a login shell (plain "su", "su -c") may still have
# the user's PATH, without the system folders where dpkg and apt look for
# ldconfig and start-stop-daemon.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
export DEBIAN_FRONTEND=noninteractive
# The Firebird server package asks for a SYSDBA password; let it choose one.
echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

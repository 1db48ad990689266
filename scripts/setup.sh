#!/bin/sh
# Installs the Debian packages the build needs (when missing), then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build"}
[ $# -gt 0 ] && shift

# dpkg-dev and file build the Debian package; systemd brings systemd-analyze to check its units;
# chromium renders the status pages in their browser tests (skipped where it is missing).
PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev chromium libzip-dev libxcb1-dev socat xvfb dpkg-dev file systemd"
"$ROOT/scripts/install-packages.sh" $PACKAGES

# A compiler cache, where one is installed, makes rebuilds of a fresh checkout quick.
LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER "$@"
cmake --build "$BUILD" -j"$(nproc)"

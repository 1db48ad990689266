#!/bin/sh
# Installs the Debian packages the build needs (when missing), then configures and builds.
# Usage: scripts/setup.sh [--programs] [--dry-run] [build-dir] [extra cmake arguments...]
#   --programs  only what the programs need: their packages, and only Kestrova, Pellador,
#               Drumlake and Zintar built (with the libraries they link), no test program or benchmark
#   --dry-run   configure, then show the build command instead of running it
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROGRAMS_ONLY=""
DRY_RUN=""
while [ $# -gt 0 ]; do
    case "$1" in
        --programs) PROGRAMS_ONLY=1; shift ;;
        --dry-run) DRY_RUN=1; shift ;;
        *) break ;;
    esac
done
BUILD=${1:-"$ROOT/build"}
[ $# -gt 0 ] && shift

# What the programs build with and the demo station runs on (socat stands in for the serial port).
PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev libzip-dev libxcb1-dev socat"
# The tests also need: dpkg-dev and file build the Debian package; systemd brings systemd-analyze to
# check its units; chromium renders the status pages in their browser tests (skipped where it is
# missing); xvfb gives the window tests a private X server.
[ -n "$PROGRAMS_ONLY" ] || PACKAGES="$PACKAGES chromium xvfb dpkg-dev file systemd"
"$ROOT/scripts/install-packages.sh" $PACKAGES

# A compiler cache, where one is installed, makes rebuilds of a fresh checkout quick.
LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER "$@"

TARGETS=""
[ -n "$PROGRAMS_ONLY" ] && TARGETS="--target Kestrova Pellador Drumlake Zintar"
set -- cmake --build "$BUILD" -j"$(nproc)" $TARGETS
if [ -n "$DRY_RUN" ]; then
    echo "Would run: $*"
else
    "$@"
fi

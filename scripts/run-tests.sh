#!/bin/sh
# Builds everything (installing what is missing) and runs the whole test suite headless.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-"$ROOT/build"}
"$ROOT/scripts/setup.sh" "$BUILD" "$@"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"

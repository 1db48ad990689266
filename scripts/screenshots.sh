#!/bin/sh
# Renders every window of Kestrova, Pellador, Drumlake and Zintar offscreen, with live sample data behind
# them, to PNG files in <build dir>/screenshots. Usage: scripts/screenshots.sh [build dir]
# (default build/). Configures the build directory when it has not been configured yet.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-"$ROOT/build"}
OUT="$BUILD/screenshots"

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$BUILD" -j"$(nproc)" --target engine_screenshots server_screenshots drumlake_screenshots \
    zintar_screenshots

mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen
"$BUILD/tools/screenshots/engine_screenshots" "$OUT"
"$BUILD/tools/screenshots/server_screenshots" "$OUT"
"$BUILD/tools/screenshots/drumlake_screenshots" "$OUT"
"$BUILD/tools/screenshots/zintar_screenshots" "$OUT"
echo "Screenshots in $OUT"

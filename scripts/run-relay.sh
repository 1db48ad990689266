#!/bin/sh
# Builds the relay (installing what is missing) and starts it on a demo station in demo/:
# a program directory and settings store of its own, and a pseudo-terminal pair from
# socat standing in for serial port 1. What the engine transmits is captured in
# demo/serial-capture.bin. Stop with Ctrl+C.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-"$ROOT/build"}
DEMO="$ROOT/demo"
"$ROOT/scripts/setup.sh" "$BUILD"

mkdir -p "$DEMO/engine/QmData/RxFiles"
export KESTROVA_DIR="$DEMO/engine"
export QUELLMARK_REGISTRY="$DEMO/registry.ini"
if [ ! -f "$QUELLMARK_REGISTRY" ]; then
    cat > "$QUELLMARK_REGISTRY" <<INI
[Software]
Quellmark\\Halvane\\Ports\\COM1=$DEMO/ttyS0
INI
fi
cp -n "$BUILD"/engine/core/*.txt "$KESTROVA_DIR"/ 2>/dev/null || true
# A demo station sends every product it receives at priority 5.
[ -f "$KESTROVA_DIR/KvList4.txt" ] || printf '*\r\n' > "$KESTROVA_DIR/KvList4.txt"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: running offscreen (QT_QPA_PLATFORM=offscreen)."
    export QT_QPA_PLATFORM=offscreen
fi

rm -f "$DEMO/ttyS0" "$DEMO/ttyS0-far"
socat pty,raw,echo=0,link="$DEMO/ttyS0" pty,raw,echo=0,link="$DEMO/ttyS0-far" &
SOCAT=$!
cleanup() {
    kill "$SOCAT" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
while [ ! -e "$DEMO/ttyS0-far" ]; do sleep 0.1; done
cat "$DEMO/ttyS0-far" >> "$DEMO/serial-capture.bin" &

echo "Engine program directory: $KESTROVA_DIR"
echo "Drop product files into:   $KESTROVA_DIR/QmData/RxFiles"
echo "Activity log:              $KESTROVA_DIR/KvLog.txt"
"$BUILD/engine/core/Kestrova"

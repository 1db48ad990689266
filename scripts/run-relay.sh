#!/bin/sh
# Builds the relay (installing what is missing) and starts it on a demo station in demo/:
# program directories and a settings store of its own, and a pseudo-terminal pair from
# socat standing in for serial port 1. The engine feeds the ByteBlaster server over UDP;
# what it transmits on the serial line is captured in demo/serial-capture.bin.
# Stop with Ctrl+C.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-"$ROOT/build"}
DEMO="$ROOT/demo"
"$ROOT/scripts/setup.sh" "$BUILD"

CLIENT_PORT=11000
COMMAND_PORT=11999
ENGINE_STATUS_PORT=8090
SERVER_STATUS_PORT=8091
mkdir -p "$DEMO/engine/QmData/RxFiles" "$DEMO/server"
export KESTROVA_DIR="$DEMO/engine"
export PELLADOR_DIR="$DEMO/server"
export QUELLMARK_REGISTRY="$DEMO/registry.ini"
if [ ! -f "$QUELLMARK_REGISTRY" ]; then
    cat > "$QUELLMARK_REGISTRY" <<INI
[Software]
Quellmark\\Halvane\\Ports\\COM1=$DEMO/ttyS0
Quellmark\\Kestrova\\Settings\\PacketHost=1
Quellmark\\Kestrova\\Settings\\StatusPort=$ENGINE_STATUS_PORT
Quellmark\\Pellador\\Settings\\Location=Demo station
Quellmark\\Pellador\\Settings\\TCPPort=$CLIENT_PORT
Quellmark\\Pellador\\Settings\\CommandPort=$COMMAND_PORT
Quellmark\\Pellador\\Settings\\RequireHostMaster=False
Quellmark\\Pellador\\Settings\\StatusPort=$SERVER_STATUS_PORT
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
SERVER=""
cleanup() {
    [ -n "$SERVER" ] && kill -TERM "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
    kill "$SOCAT" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
while [ ! -e "$DEMO/ttyS0-far" ]; do sleep 0.1; done
cat "$DEMO/ttyS0-far" >> "$DEMO/serial-capture.bin" &

"$BUILD/server/Pellador" &
SERVER=$!

echo "Engine program directory: $KESTROVA_DIR"
echo "Drop product files into:   $KESTROVA_DIR/QmData/RxFiles"
echo "Activity logs:             $KESTROVA_DIR/KvLog.txt, $PELLADOR_DIR/BBLog.txt"
echo "ByteBlaster clients:       connect to port $CLIENT_PORT"
echo "Status pages:              http://127.0.0.1:$ENGINE_STATUS_PORT/ (engine), http://127.0.0.1:$SERVER_STATUS_PORT/ (server)"
"$BUILD/engine/core/Kestrova"

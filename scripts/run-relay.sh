#!/bin/bash
# Builds the programs (installing what is missing) and starts the relay on a demo station in
# demo/: program directories and a settings store of its own, and a pseudo-terminal pair from
# socat standing in for serial port 1. The engine feeds the ByteBlaster server over UDP; what it
# transmits on the serial line is captured in demo/serial-capture.bin. With --receiving-station,
# Drumlake also reads a receiver's line (a second pair, serial port 2) into the engine's ingest
# directory. With --mirror, the station has no radio: Zintar logs on to the upstream ByteBlaster
# servers named and feeds the server, which serves their packets to its own clients. Only
# Kestrova, Pellador, Drumlake and Zintar are built: the test programs and benchmarks build with
# scripts/run-tests.sh.
# Stop with Ctrl+C.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-"$ROOT/build"}
DEMO="$ROOT/demo"
CLIENT_PORT=11000
COMMAND_PORT=11999
FEED_PORT=9510
ENGINE_STATUS_PORT=8090
SERVER_STATUS_PORT=8091
DRUMLAKE_STATUS_PORT=8092
ZINTAR_STATUS_PORT=8093
RECEIVING=""
MIRROR=""
EMAIL="${USER:-relay}@$(hostname)"
BUILD_MODE=""

usage() {
    cat <<EOF
Usage: scripts/run-relay.sh [options]
  --client-port N         TCP port for ByteBlaster clients (default $CLIENT_PORT)
  --command-port N        the server's local command port (default $COMMAND_PORT)
  --feed-port N           UDP port of the feed from the engine to the server (default $FEED_PORT)
  --engine-status-port N  the engine's status page (default $ENGINE_STATUS_PORT)
  --server-status-port N  the server's status page (default $SERVER_STATUS_PORT)
  --receiving-station     also run Drumlake, which reads a receiver on serial port 2
                          (demo/receiver) into the engine's ingest directory
  --drumlake-status-port N  Drumlake's status page (default $DRUMLAKE_STATUS_PORT)
  --mirror HOST:PORT[,...]  run a mirror server instead: Zintar receives from these upstream
                          ByteBlaster servers (IPv6 in brackets) and feeds the server; no engine
  --email ADDRESS         the identity Zintar logs on with (default $EMAIL)
  --zintar-status-port N  Zintar's status page (default $ZINTAR_STATUS_PORT)
  --build-dir DIR         build directory (default build/, or the variable BUILD_DIR)
  --build-only            build the programs and stop
  --dry-run               configure, show the build command, and stop
  --help                  show this text
EOF
}

port_value() {
    case "$2" in
        ''|*[!0-9]*) echo "$1 needs a port number, not \"$2\"" >&2; exit 2 ;;
    esac
    if [ "$2" -lt 1 ] || [ "$2" -gt 65535 ]; then
        echo "$1 needs a port number from 1 to 65535, not $2" >&2
        exit 2
    fi
    echo "$2"
}

while [ $# -gt 0 ]; do
    case "$1" in
        --client-port) CLIENT_PORT=$(port_value "$1" "${2-}"); shift 2 ;;
        --command-port) COMMAND_PORT=$(port_value "$1" "${2-}"); shift 2 ;;
        --feed-port) FEED_PORT=$(port_value "$1" "${2-}"); shift 2 ;;
        --engine-status-port) ENGINE_STATUS_PORT=$(port_value "$1" "${2-}"); shift 2 ;;
        --server-status-port) SERVER_STATUS_PORT=$(port_value "$1" "${2-}"); shift 2 ;;
        --drumlake-status-port) DRUMLAKE_STATUS_PORT=$(port_value "$1" "${2-}"); shift 2 ;;
        --zintar-status-port) ZINTAR_STATUS_PORT=$(port_value "$1" "${2-}"); shift 2 ;;
        --receiving-station) RECEIVING=1; shift ;;
        --mirror) MIRROR=${2:?--mirror needs host:port entries separated by commas}; shift 2 ;;
        --email) EMAIL=${2:?--email needs an address}; shift 2 ;;
        --build-dir) BUILD=${2:?--build-dir needs a directory}; shift 2 ;;
        --build-only) BUILD_MODE=build-only; shift ;;
        --dry-run) BUILD_MODE=dry-run; shift ;;
        --help) usage; exit 0 ;;
        *) echo "Unknown option: $1" >&2; usage >&2; exit 2 ;;
    esac
done

if [ "$BUILD_MODE" = dry-run ]; then
    exec "$ROOT/scripts/setup.sh" --programs --dry-run "$BUILD"
fi
"$ROOT/scripts/setup.sh" --programs "$BUILD"
[ "$BUILD_MODE" = build-only ] && exit 0
if [ -n "$MIRROR" ] && [ -n "$RECEIVING" ]; then
    echo "--mirror and --receiving-station are two different stations: choose one." >&2
    exit 2
fi

# A port another program holds would stay closed to the demo while this banner showed it.
port_taken() {  # tcp|udp port
    local flag=-Htln
    [ "$1" = udp ] && flag=-Hlun
    if command -v ss >/dev/null 2>&1; then
        [ -n "$(ss $flag "sport = :$2")" ]
    else
        [ "$1" = tcp ] && (exec 3<>"/dev/tcp/127.0.0.1/$2") 2>/dev/null
    fi
}
taken=""
# A mirror runs no engine, so the engine's page may be another station's.
ENGINE_STATUS_ENTRY="tcp $ENGINE_STATUS_PORT --engine-status-port"
[ -z "$MIRROR" ] || ENGINE_STATUS_ENTRY=""
for entry in "tcp $CLIENT_PORT --client-port" "tcp $COMMAND_PORT --command-port" \
             "udp $FEED_PORT --feed-port" ${ENGINE_STATUS_ENTRY:+"$ENGINE_STATUS_ENTRY"} \
             "tcp $SERVER_STATUS_PORT --server-status-port" \
             ${RECEIVING:+"tcp $DRUMLAKE_STATUS_PORT --drumlake-status-port"} \
             ${MIRROR:+"tcp $ZINTAR_STATUS_PORT --zintar-status-port"}; do
    set -- $entry
    if port_taken "$1" "$2"; then
        echo "Port $2 ($1) is already in use on this machine: choose another with $3." >&2
        taken=1
    fi
done
[ -z "$taken" ] || exit 1

mkdir -p "$DEMO/engine/QmData/RxFiles" "$DEMO/server"
export KESTROVA_DIR="$DEMO/engine"
export PELLADOR_DIR="$DEMO/server"
export QUELLMARK_REGISTRY="$DEMO/registry.ini"
if [ ! -f "$QUELLMARK_REGISTRY" ]; then
    cat > "$QUELLMARK_REGISTRY" <<INI
[Software]
Quellmark\\Pellador\\Settings\\Location=Demo station
Quellmark\\Pellador\\Settings\\RequireHostMaster=False
INI
fi
# Sets one value of the demo store's [Software] section, replacing it where it stands.
set_value() {  # key value
    KEY="$1" VALUE="$2" awk '
        BEGIN { line = ENVIRON["KEY"] "=" ENVIRON["VALUE"] }
        index($0, ENVIRON["KEY"] "=") == 1 { if (!done) print line; done = 1; next }
        { print }
        $0 == "[Software]" && !done { print line; done = 1 }
        END { if (!done) { print "[Software]"; print line } }
    ' "$QUELLMARK_REGISTRY" > "$QUELLMARK_REGISTRY.new"
    mv "$QUELLMARK_REGISTRY.new" "$QUELLMARK_REGISTRY"
}
# The wiring of the demo is set at every start, so that the ports chosen are the ports used.
set_value 'Quellmark\Halvane\Ports\COM1' "$DEMO/ttyS0"
set_value 'Quellmark\Kestrova\Settings\PacketHost' 1
set_value 'Quellmark\Kestrova\Settings\UdpPort' "$FEED_PORT"
set_value 'Quellmark\Kestrova\Settings\StatusPort' "$ENGINE_STATUS_PORT"
set_value 'Quellmark\Pellador\Settings\UdpPort' "$FEED_PORT"
set_value 'Quellmark\Pellador\Settings\TCPPort' "$CLIENT_PORT"
set_value 'Quellmark\Pellador\Settings\CommandPort' "$COMMAND_PORT"
set_value 'Quellmark\Pellador\Settings\StatusPort' "$SERVER_STATUS_PORT"
if [ -n "$RECEIVING" ]; then
    # Drumlake reads the receiver on port 2 and fills the engine's ingest directory; the engine
    # feeds the server, so Drumlake does not.
    export DRUMLAKE_DIR="$DEMO/drumlake"
    mkdir -p "$DRUMLAKE_DIR"
    set_value 'Quellmark\Halvane\Ports\COM2' "$DEMO/receiver-far"
    set_value 'Quellmark\Drumlake\Settings\ComPort' 2
    set_value 'Quellmark\Drumlake\Settings\IngestPath' "$KESTROVA_DIR/QmData/RxFiles"
    set_value 'Quellmark\Drumlake\Settings\PacketHost' False
    set_value 'Quellmark\Drumlake\Settings\StatusPort' "$DRUMLAKE_STATUS_PORT"
fi

set_value 'Quellmark\Halvane\Shared\PacketHost' False
if [ -n "$MIRROR" ]; then
    # Zintar feeds the server with the upstream's packets; the engine does not run.
    export ZINTAR_DIR="$DEMO/zintar"
    mkdir -p "$ZINTAR_DIR"
    set_value 'Quellmark\Kestrova\Settings\PacketHost' 0
    set_value 'Quellmark\Halvane\Shared\PacketHost' True
    set_value 'Quellmark\Zintar\Settings\Servers' "${MIRROR//,/|}"
    set_value 'Quellmark\Zintar\Settings\Email' "$EMAIL"
    set_value 'Quellmark\Zintar\Settings\IngestPath' "$KESTROVA_DIR/QmData/RxFiles"
    set_value 'Quellmark\Zintar\Settings\UdpAddress' 127.0.0.1
    set_value 'Quellmark\Zintar\Settings\UdpPort' "$FEED_PORT"
    set_value 'Quellmark\Zintar\Settings\StatusPort' "$ZINTAR_STATUS_PORT"
fi

cp -n "$BUILD"/engine/core/*.txt "$KESTROVA_DIR"/ 2>/dev/null || true
# A demo station sends every product it receives at priority 5.
[ -f "$KESTROVA_DIR/KvList4.txt" ] || printf '*\r\n' > "$KESTROVA_DIR/KvList4.txt"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: running offscreen (QT_QPA_PLATFORM=offscreen)."
    export QT_QPA_PLATFORM=offscreen
fi

# Qt wants a private runtime directory; without one it warns on the console at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$DEMO/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi

if [ -n "$MIRROR" ]; then
    "$BUILD/server/Pellador" &
    SERVER=$!
    trap 'kill -TERM "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null' EXIT
    trap 'exit 130' INT TERM
    echo "Mirror of:                 ${MIRROR//,/ } (logon identity $EMAIL)"
    echo "Products also written to:  $KESTROVA_DIR/QmData/RxFiles"
    echo "Activity logs:             $ZINTAR_DIR/ZtLog.txt, $PELLADOR_DIR/BBLog.txt"
    echo "ByteBlaster clients:       connect to port $CLIENT_PORT"
    echo "Status pages:              http://127.0.0.1:$ZINTAR_STATUS_PORT/ (Zintar), http://127.0.0.1:$SERVER_STATUS_PORT/ (server)"
    "$BUILD/ingest/zintar/Zintar"
    exit 0
fi

rm -f "$DEMO/ttyS0" "$DEMO/ttyS0-far"
socat pty,raw,echo=0,link="$DEMO/ttyS0" pty,raw,echo=0,link="$DEMO/ttyS0-far" &
SOCAT=$!
SERVER=""
DRUMLAKE=""
RECEIVER_LINE=""
cleanup() {
    [ -n "$DRUMLAKE" ] && kill -TERM "$DRUMLAKE" 2>/dev/null && wait "$DRUMLAKE" 2>/dev/null
    [ -n "$SERVER" ] && kill -TERM "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
    kill "$SOCAT" $RECEIVER_LINE 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
while [ ! -e "$DEMO/ttyS0-far" ]; do sleep 0.1; done
# The capture ends with an error once socat closes the line at shutdown.
cat "$DEMO/ttyS0-far" >> "$DEMO/serial-capture.bin" 2>/dev/null &

"$BUILD/server/Pellador" &
SERVER=$!

if [ -n "$RECEIVING" ]; then
    rm -f "$DEMO/receiver" "$DEMO/receiver-far"
    socat pty,raw,echo=0,link="$DEMO/receiver" pty,raw,echo=0,link="$DEMO/receiver-far" &
    RECEIVER_LINE=$!
    while [ ! -e "$DEMO/receiver-far" ]; do sleep 0.1; done
    "$BUILD/ingest/drumlake/Drumlake" &
    DRUMLAKE=$!
fi

echo "Engine program directory: $KESTROVA_DIR"
echo "Drop product files into:   $KESTROVA_DIR/QmData/RxFiles"
echo "Activity logs:             $KESTROVA_DIR/KvLog.txt, $PELLADOR_DIR/BBLog.txt"
echo "ByteBlaster clients:       connect to port $CLIENT_PORT"
echo "Feed (engine to server):   UDP port $FEED_PORT; server command port $COMMAND_PORT"
echo "Status pages:              http://127.0.0.1:$ENGINE_STATUS_PORT/ (engine), http://127.0.0.1:$SERVER_STATUS_PORT/ (server)"
if [ -n "$RECEIVING" ]; then
    echo "Receiver's line:           write a packet stream to $DEMO/receiver (serial port 2)"
    echo "Drumlake:                  log $DRUMLAKE_DIR/DlLog.txt, status page http://127.0.0.1:$DRUMLAKE_STATUS_PORT/"
fi
"$BUILD/engine/core/Kestrova"

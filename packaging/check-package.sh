#!/bin/bash
# Builds the Debian package from a build tree and checks it as an installer would: its
# contents, its units, and both programs started from it headless and stopped by SIGTERM.
set -euo pipefail

build=$(realpath "$1")
work=$(mktemp -d)
trap 'jobs -p | xargs -r kill -9 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
fi
deb=$(ls "$work"/out/*.deb)
echo "built $(basename "$deb")"

contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/kestrova ./usr/bin/pellador \
            ./usr/share/quellmark/FillFile.txt ./usr/share/quellmark/KvMorse.txt \
            ./usr/lib/systemd/system/kestrova.service ./usr/lib/systemd/system/pellador.service \
            ./usr/share/man/man1/kestrova.1 ./usr/share/man/man1/pellador.1; do
    grep -q " ${path}\$" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
grep -q "libqt6core6" <<<"$depends" || fail "shared-library dependencies missing: $depends"
grep -q "adduser" <<<"$depends" || fail "adduser missing from Depends: $depends"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
grep -q "postinst" <<<"$control" || fail "no postinst"

root="$work/root"
dpkg-deb -x "$deb" "$root"

if command -v systemd-analyze >/dev/null; then
    for unit in kestrova pellador; do
        # The units name /usr/bin paths: verify them against the extracted tree.
        sed "s|/usr/bin/|$root/usr/bin/|g" "$root/usr/lib/systemd/system/$unit.service" \
            >"$work/$unit.service"
        out=$(systemd-analyze verify --man=no "$work/$unit.service" 2>&1) || { echo "$out" >&2; fail "$unit.service does not verify"; }
        # Unknown keys and bad values are only warnings to the tool: any word about the unit fails.
        if grep -q "$unit.service" <<<"$out"; then
            echo "$out" >&2
            fail "systemd-analyze verify reported on $unit.service"
        fi
    done
    echo "systemd-analyze verify: both units clean"
else
    echo "SKIP: systemd-analyze is not installed; units not verified"
fi

# Ports far from the ones a running station uses; a clash only fails this check.
port() { echo $((20000 + RANDOM % 20000)); }
store="$work/registry.ini"
cat >"$store" <<INI
[Software]
Quellmark\\Pellador\\Settings\\Location=Package check
Quellmark\\Pellador\\Settings\\TCPPort=$(port)
Quellmark\\Pellador\\Settings\\CommandPort=$(port)
Quellmark\\Pellador\\Settings\\HostMasterPort=$(port)
Quellmark\\Pellador\\Settings\\UdpPort=$(port)
Quellmark\\Kestrova\\Settings\\PacketHost=True
INI

run_and_stop() {
    local program=$1 log=$2 dir="$work/$1"
    mkdir -p "$dir"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$root/usr/bin/$program" --headless --program-dir "$dir" --registry "$store" \
        >"$work/$program.out" 2>&1 &
    local pid=$!
    for _ in $(seq 1 100); do
        grep -q "Program Started" "$dir/$log" 2>/dev/null && break
        sleep 0.2
    done
    grep -q "Program Started" "$dir/$log" 2>/dev/null || { cat "$work/$program.out" >&2; fail "$program did not start"; }
    sleep 1
    kill -TERM "$pid"
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/$program.out" >&2; fail "$program ended with status $status"; }
    tail -n 1 "$dir/$log" | grep -q "Program Stopped" || fail "$program logged no stop"
    echo "$program: started headless from the package and stopped on SIGTERM"
}
run_and_stop kestrova KvLog.txt
run_and_stop pellador BBLog.txt

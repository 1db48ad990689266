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
for path in ./usr/bin/kestrova ./usr/bin/pellador ./usr/bin/drumlake ./usr/bin/zintar \
            ./usr/share/quellmark/FillFile.txt ./usr/share/quellmark/KvMorse.txt \
            ./usr/lib/systemd/system/kestrova.service ./usr/lib/systemd/system/pellador.service \
            ./usr/lib/systemd/system/drumlake.service ./usr/share/man/man1/drumlake.1 \
            ./usr/lib/systemd/system/zintar.service ./usr/share/man/man1/zintar.1 \
            ./usr/lib/tmpfiles.d/quellmark.conf ./etc/quellmark/registry.ini \
            ./usr/share/doc/quellmark/copyright ./usr/share/doc/quellmark/changelog.Debian.gz \
            ./usr/share/doc/quellmark/README.md.gz ./usr/share/doc/quellmark/configuration.md.gz \
            ./usr/share/doc/quellmark/examples/registry.ini \
            ./usr/share/man/man1/kestrova.1 ./usr/share/man/man1/pellador.1; do
    grep -q " ${path}\$" <<<"$contents" || fail "the package lacks $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
grep -q "libqt6core6" <<<"$depends" || fail "shared-library dependencies missing: $depends"
grep -q "adduser" <<<"$depends" || fail "adduser missing from Depends: $depends"
grep -q "init-system-helpers" <<<"$depends" || fail "init-system-helpers missing from Depends: $depends"

control="$work/control"
mkdir "$control"
dpkg-deb --control "$deb" "$control"
for script in postinst prerm postrm; do
    [ -x "$control/$script" ] || fail "no executable $script"
    sh -n "$control/$script" || fail "$script is not a valid shell script"
done
# Maintainer scripts: the units by deb-systemd-helper and deb-systemd-invoke, an account
# without a home directory, and a purge that removes what the package made.
grep -q "deb-systemd-helper update-state" "$control/postinst" || fail "postinst does not register the units"
grep -q "deb-systemd-invoke try-restart" "$control/postinst" || fail "postinst does not restart the services on upgrade"
grep -q -- "--home /nonexistent" "$control/postinst" || fail "postinst gives the account a home directory"
grep -q "deb-systemd-invoke stop" "$control/prerm" || fail "prerm does not stop the services"
grep -q "deb-systemd-helper purge" "$control/postrm" || fail "postrm does not purge the units' state"
grep -q "deluser" "$control/postrm" || fail "postrm does not remove the account"
grep -qx "/etc/quellmark/registry.ini" "$control/conffiles" || fail "the settings store is no conffile"

root="$work/root"
dpkg-deb -x "$deb" "$root"

# The changelog names the package's version, and the sample store sets nothing: every value
# in it is commented out, so that installing it changes no default.
version=$(dpkg-deb --field "$deb" Version)
zcat "$root/usr/share/doc/quellmark/changelog.Debian.gz" | head -n 1 | grep -q "^quellmark ($version) " \
    || fail "changelog.Debian does not start with version $version"
if grep -nvE '^[[:space:]]*(;.*|#.*|\[Software\])?$' "$root/etc/quellmark/registry.ini" >&2; then
    fail "the sample store sets values"
fi
grep -q "^d /var/lib/kestrova/QmData/RxFiles 2775 quellmark quellmark" "$root/usr/lib/tmpfiles.d/quellmark.conf" \
    || fail "the ingest directory is not made writable by the group"
for unit in kestrova pellador drumlake zintar; do
    grep -qx "RuntimeDirectoryMode=0700" "$root/usr/lib/systemd/system/$unit.service" \
        || fail "$unit.service gives its runtime directory a mode Qt refuses"
done
# Drumlake reads the receiver's serial port and reports to systemd like the engine.
for line in Type=notify SupplementaryGroups=dialout WatchdogSec=30; do
    grep -qx "$line" "$root/usr/lib/systemd/system/drumlake.service" || fail "drumlake.service lacks $line"
done
# Zintar reports to systemd too, and needs the network but no serial port.
for line in Type=notify WatchdogSec=30 PrivateDevices=yes; do
    grep -qx "$line" "$root/usr/lib/systemd/system/zintar.service" || fail "zintar.service lacks $line"
done
! grep -q dialout "$root/usr/lib/systemd/system/zintar.service" || fail "zintar.service asks for the dialout group"

if command -v systemd-analyze >/dev/null; then
    for unit in kestrova pellador drumlake zintar; do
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
    echo "systemd-analyze verify: every unit clean"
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
Quellmark\\Zintar\\Settings\\Servers=127.0.0.1:$(port)
Quellmark\\Zintar\\Settings\\Email=check@package.example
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
run_and_stop drumlake DlLog.txt
run_and_stop zintar ZtLog.txt

#!/bin/bash
# The relay command on a fresh checkout builds the two programs it runs and no test program or
# benchmark. Cheap: the checkout's files are copied to a new directory, and the relay command's
# dry run configures a new build directory and lists what its build would run, building nothing.
# Usage: check-relay-build.sh <source-dir>
set -euo pipefail

source_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

command -v git >/dev/null && git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 \
    || { echo "SKIP: $source_dir is not a git checkout"; exit 77; }

# What a fresh clone holds: the tracked files (as they stand) and new files not ignored.
mkdir "$work/clone"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard \
    | xargs -0 cp --parents -t "$work/clone" 2>/dev/null) || true
[ -x "$work/clone/scripts/run-relay.sh" ] || fail "the copy has no scripts/run-relay.sh"

if ! "$work/clone/scripts/run-relay.sh" --dry-run --build-dir "$work/build" >"$work/dry-run.log" 2>&1; then
    tail -n 40 "$work/dry-run.log" >&2
    fail "the relay command's dry run failed"
fi

grep -q "Kestrova" "$work/dry-run.log" || fail "the build would not make Kestrova"
grep -q "Pellador" "$work/dry-run.log" || fail "the build would not make Pellador"
if grep -E "tst_|bench_" "$work/dry-run.log" | head -n 5 >&2; then
    fail "the relay command would build test programs or benchmarks"
fi
[ ! -e "$work/clone/demo" ] || fail "the dry run started the demo station"
[ -z "$(find "$work/build" -name 'tst_*' -type f)" ] || fail "a test program was built"
echo "the relay command builds Kestrova and Pellador and no test program or benchmark"

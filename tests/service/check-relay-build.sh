#!/bin/bash
# The relay command on a fresh checkout builds the four programs it runs and no test program or
# benchmark. Cheap: the checkout's files are copied to a new directory and the relay command's
# dry run configures a new build directory and shows its build command; CMake's own target
# graph then says what that command builds. Nothing is compiled.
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

build="$work/build"
if ! "$work/clone/scripts/run-relay.sh" --dry-run --build-dir "$build" >"$work/dry-run.log" 2>&1; then
    tail -n 40 "$work/dry-run.log" >&2
    fail "the relay command's dry run failed"
fi
[ ! -e "$work/clone/demo" ] || fail "the dry run started the demo station"

command_line=$(sed -n 's/^Would run: //p' "$work/dry-run.log")
[ -n "$command_line" ] || { cat "$work/dry-run.log" >&2; fail "the dry run showed no build command"; }
grep -Eq -- "^cmake --build $build( -j[0-9]+)? --target Kestrova Pellador Drumlake Zintar$" <<<"$command_line" \
    || fail "the relay command would run: $command_line"

# Every target the programs need, from the dependency graph CMake writes.
cmake --graphviz="$work/graph/targets.dot" "$build" >/dev/null
needed=$(awk -F'"' '
    $2 ~ /^node[0-9]+$/ && $3 ~ /^ \[ label = $/ { label[$2] = $4 }
    $2 ~ /^node[0-9]+$/ && $3 == " -> " { edges[$2] = edges[$2] " " $4 }
    END {
        for (node in label)
            if (label[node] == "Kestrova" || label[node] == "Pellador" || label[node] == "Drumlake" || label[node] == "Zintar") queue[++last] = node
        for (i = 1; i <= last; ++i) {
            if (seen[queue[i]]++) continue
            print label[queue[i]]
            n = split(edges[queue[i]], next_nodes, " ")
            for (j = 1; j <= n; ++j) queue[++last] = next_nodes[j]
        }
    }' "$work/graph/targets.dot" | sort)
grep -qx Kestrova <<<"$needed" && grep -qx Pellador <<<"$needed" && grep -qx Drumlake <<<"$needed" \
    && grep -qx Zintar <<<"$needed" \
    || fail "the target graph lacks the programs: $needed"
if grep -E "^(tst_|bench_)|testsupport" <<<"$needed" >&2; then
    fail "building the programs would build the test programs or benchmarks above"
fi
echo "the relay command builds Kestrova, Pellador, Drumlake and Zintar with $(wc -l <<<"$needed") targets, no test program or benchmark"

#!/bin/sh
# Builds the whole tree with clang (installing it when missing): the libFuzzer targets, and the
# programs, tests and benchmarks too, so that clang's warnings stop the build as gcc's are kept
# out; then runs each fuzz target for a bounded time on a copy of its seed corpus. Exits
# non-zero when the build fails or any target finds a fault.
# Usage: scripts/run-fuzzers.sh [seconds-per-target] [build-dir]
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_PER_TARGET=${1:-5}
BUILD=${2:-"$ROOT/build-fuzz"}

# libclang-rt-14-dev brings libFuzzer and the sanitizer runtimes; the rest is what the build needs.
PACKAGES="clang libclang-rt-14-dev cmake make pkg-config qt6-base-dev qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev libzip-dev libxcb1-dev"
"$ROOT/scripts/install-packages.sh" $PACKAGES || echo "Could not install every package of:$PACKAGES"

# clang alone is not enough: the fuzzer runtime must link too.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if ! command -v clang++ >/dev/null 2>&1 \
    || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
        | clang++ -x c++ -fsanitize=fuzzer - -o "$WORK/probe" >/dev/null 2>&1; then
    echo "skipped: clang not installed (clang++ with libFuzzer is needed to build the fuzz targets)"
    exit 0
fi

LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DQUELLMARK_FUZZ=ON -DBUILD_TESTING=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

# Each run works on a copy, so the corpus in the repository never grows by accident; what a
# fault leaves behind (the input that caused it) goes to the build directory.
ARTIFACTS="$BUILD/fuzz-artifacts"
mkdir -p "$ARTIFACTS"
failed=0
for target in $(find "$BUILD/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort); do
    name=$(basename "$target")
    corpus="$WORK/$name"
    mkdir -p "$corpus"
    [ -d "$ROOT/fuzz/corpus/$name" ] && cp "$ROOT/fuzz/corpus/$name"/* "$corpus"/
    dict=""
    [ -f "$ROOT/fuzz/dict/$name.dict" ] && dict="-dict=$ROOT/fuzz/dict/$name.dict"
    log="$ARTIFACTS/$name.log"
    status=ok
    # shellcheck disable=SC2086 # the dictionary option is one word or none
    "$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$ARTIFACTS/$name-" $dict "$corpus" >"$log" 2>&1 || status=FAULT
    figures=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$name ${SECONDS_PER_TARGET}s ${figures:-cov: ? ft: ?} execs: ${runs:-?} $status"
    if [ "$status" != ok ]; then
        failed=1
        tail -n 40 "$log"
    fi
done
exit $failed

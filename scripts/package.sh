#!/bin/bash
# Builds the Debian package into the build directory (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target Kestrova Pellador Drumlake Zintar package_docs
(cd "$build" && cpack -G DEB)
ls "$build"/*.deb

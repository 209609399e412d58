#!/bin/sh
# Installs what is missing, configures and builds into ${QUILLON_BUILD_DIR:-build}.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
build=${QUILLON_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} $QUILLON_CMAKE_ARGS >/dev/null
cmake --build "$build" -j "$jobs"

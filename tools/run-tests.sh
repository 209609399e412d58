#!/bin/sh
# The whole test suite: set-up, build, then every test under a virtual X display.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/build.sh"
build=${QUILLON_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 4)
cd "$build"
exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs" "$@"

#!/bin/sh
# Installs what is missing, configures and builds into ${QUILLON_BUILD_DIR:-build}: the named targets, or
# everything (programs, tests and benchmarks) when none is named. QUILLON_BUILD_WHAT names the targets in the
# progress line.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
build=${QUILLON_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 4)
mkdir -p "$build"
first=""
[ -f "$build/CMakeCache.txt" ] || first=" (a few minutes on a first build)"
echo ">>> Configuring the build in $build${first:+ (about 10 s)}"
# shellcheck disable=SC2086
if ! cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}" $QUILLON_CMAKE_ARGS \
  >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "Configuring failed; the output above is also in $build/configure.log" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  echo ">>> Building the programs, the tests and the benchmarks with $jobs parallel jobs$first"
  cmake --build "$build" -j "$jobs"
else
  echo ">>> Building ${QUILLON_BUILD_WHAT:-$*} with $jobs parallel jobs$first"
  targets=""
  for t in "$@"; do targets="$targets --target $t"; done
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" $targets
fi

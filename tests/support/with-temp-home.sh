#!/bin/sh
# Runs a test program with a fresh, empty HOME that is removed afterwards: no test touches the real one.
home=$(mktemp -d "${TMPDIR:-/tmp}/quillon-home.XXXXXX") || exit 99
HOME="$home"
XDG_CONFIG_HOME="$home/.config"
XDG_RUNTIME_DIR="$home/.runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
# Tests learn their HOME and the folder of their own program from here, not from the build tree's path,
# so a copied installation runs its tests as well.
QUILLON_TEST_HOME="$home"
QUILLON_TEST_BIN_DIR="$(cd "$(dirname "$1")" && pwd)/"
export QUILLON_TEST_HOME QUILLON_TEST_BIN_DIR
if [ -z "$UBSAN_OPTIONS" ] && [ -f "$(dirname "$0")/ubsan.supp" ]; then
  UBSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/ubsan.supp:print_stacktrace=1"
  export UBSAN_OPTIONS
fi
if [ -z "$LSAN_OPTIONS" ] && [ -f "$(dirname "$0")/lsan.supp" ]; then
  LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0"
  export LSAN_OPTIONS
fi
# GUI tests get an X server of their own, so windows of tests running in parallel never take the
# activation from one another. The server picks a free display number itself (-displayfd): no race.
xvfb=""
if [ "$QUILLON_TEST_DISPLAY" = own ] && command -v Xvfb >/dev/null 2>&1; then
  fifo="$home/.displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >"$home/.xvfb.log" 2>&1 &
  xvfb=$!
  read -r number <"$fifo"
  DISPLAY=":$number"
  export DISPLAY
  unset XAUTHORITY
fi
"$@"
rc=$?
[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
rm -rf "$home"
exit $rc

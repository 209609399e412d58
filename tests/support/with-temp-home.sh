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
# Sanitizer builds (ignored otherwise): any report ends the program with 86, a code no test expects, so
# a leak or undefined behaviour fails the test even where the program was meant to fail. A refused huge
# allocation returns null as in the release build, and the program reports it as it would there.
support=$(cd "$(dirname "$0")" && pwd)
: "${ASAN_OPTIONS=exitcode=86:allocator_may_return_null=1:halt_on_error=1}"
: "${LSAN_OPTIONS=exitcode=86:suppressions=$support/lsan.supp:print_suppressions=0}"
: "${UBSAN_OPTIONS=exitcode=86:halt_on_error=1:print_stacktrace=1:suppressions=$support/ubsan.supp}"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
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

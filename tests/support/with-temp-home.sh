#!/bin/sh
# Runs a test program with a fresh, empty HOME that is removed afterwards: no test touches the real one.
support=$(cd "$(dirname "$0")" && pwd)
# Tests learn the folder of their own program from here, not from the build tree's path, so a copied
# installation runs its tests as well.
QUILLON_TEST_BIN_DIR="$(cd "$(dirname "$1")" && pwd)/"
export QUILLON_TEST_BIN_DIR
# Sanitizer builds (ignored otherwise): any report ends the program with 86, a code no test expects, so
# a leak or undefined behaviour fails the test even where the program was meant to fail. A refused huge
# allocation returns null as in the release build, and the program reports it as it would there.
: "${ASAN_OPTIONS=exitcode=86:allocator_may_return_null=1:halt_on_error=1}"
: "${LSAN_OPTIONS=exitcode=86:suppressions=$support/lsan.supp:print_suppressions=0}"
: "${UBSAN_OPTIONS=exitcode=86:halt_on_error=1:print_stacktrace=1:suppressions=$support/ubsan.supp}"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# One run of the test in its own HOME (and X server, for GUI tests). Sets rc; its standard error is also
# kept in $errors until the next run.
run_once() {
  home=$(mktemp -d "${TMPDIR:-/tmp}/quillon-home.XXXXXX") || exit 99
  HOME="$home"
  XDG_CONFIG_HOME="$home/.config"
  XDG_RUNTIME_DIR="$home/.runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  QUILLON_TEST_HOME="$home"
  export HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR QUILLON_TEST_HOME
  # GUI tests get an X server of their own, so windows of tests running in parallel never take the
  # activation from one another. The server picks a free display number itself (-displayfd): no race.
  xvfb=""
  if [ "$QUILLON_TEST_DISPLAY" = own ] && command -v Xvfb >/dev/null 2>&1; then
    mkfifo "$home/.displayfd"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$home/.displayfd" >"$home/.xvfb.log" 2>&1 &
    xvfb=$!
    read -r number <"$home/.displayfd"
    DISPLAY=":$number"
    export DISPLAY
    unset XAUTHORITY
  fi
  mkfifo "$home/.stderr"
  tee "$errors" <"$home/.stderr" >&2 &
  tee=$!
  "$@" 2>"$home/.stderr"
  rc=$?
  wait "$tee"
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$home"
}

errors=$(mktemp "${TMPDIR:-/tmp}/quillon-stderr.XXXXXX") || exit 99
run_once "$@"
# The leak checker stops every thread while it scans them; once in a while its own helper thread crashes
# on a thread that is starting or ending just then. That is no finding about the program, so the test
# runs once more; a second crash, and every real report, still fails it.
if [ "$rc" -eq 86 ] && grep -q "^Tracer caught signal" "$errors" &&
  grep -q "LeakSanitizer has encountered a fatal error" "$errors"; then
  echo "with-temp-home: the leak checker itself crashed (no report on the test); running the test once more" >&2
  run_once "$@"
fi
rm -f "$errors"
exit $rc

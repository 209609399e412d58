#!/bin/sh
# Runs a test program with a fresh, empty HOME that is removed afterwards: no test touches the real one.
home=$(mktemp -d "${TMPDIR:-/tmp}/quillon-home.XXXXXX") || exit 99
HOME="$home"
XDG_CONFIG_HOME="$home/.config"
XDG_RUNTIME_DIR="$home/.runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
if [ -z "$LSAN_OPTIONS" ] && [ -f "$(dirname "$0")/lsan.supp" ]; then
  LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0"
  export LSAN_OPTIONS
fi
"$@"
rc=$?
rm -rf "$home"
exit $rc

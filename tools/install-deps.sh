#!/bin/sh
# Installs the Debian 12 packages the build and the tests need, only when some are missing. With --bench
# also those the benchmarks compare against (not needed by the tests CI runs).
set -e
PKGS="cmake g++ make pkg-config qtbase5-dev libqt5opengl5-dev qtwebengine5-dev libvtk9-dev libvtk9-qt-dev
libinsighttoolkit5-dev libdeflate-dev libfontconfig-dev libfftw3-dev libgdcm-dev libyaml-cpp-dev libgtest-dev libgmock-dev libbenchmark-dev ccache
xvfb xauth xdotool cwltool python3-nibabel python3-pydicom locales"
# The cluster runner of the CWL descriptions, for the cohort-on-a-cluster run and its test.
PKGS="$PKGS toil"
# The viewer bench/loading measures Quillon's start-up against.
[ "$1" = "--bench" ] && PKGS="$PKGS mrtrix3"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
  echo ">>> Packages: every Debian package needed is installed"
  exit 0
fi
echo ">>> Installing packages (about a minute):$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing

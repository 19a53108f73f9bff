#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/. Quiet when
# everything is in place.
#   bash scripts/setup.sh            what building and running the program need;
#                                    builds the two programs
#   bash scripts/setup.sh --test     also what the tests and the package checks
#                                    need; builds everything
#   bash scripts/setup.sh --package  what building the packages needs; builds
#                                    nothing (scripts/package.sh has its own build)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
# shellcheck source=lib/install.sh
. scripts/lib/install.sh

mode=run
case "${1:-}" in
  '') ;;
  --test) mode=test ;;
  --package) mode=package ;;
  *) echo "usage: bash scripts/setup.sh [--test | --package]" >&2; exit 2 ;;
esac

run_packages=(
  cmake ninja-build g++ qt6-base-dev libgl-dev  # build
  libxcb1-dev                                  # window manager hints
  libboost-math-dev                            # the estimates (Boost.Math, headers)
  librsvg2-bin                                 # the windows' icon, rendered from its SVG
  qt6-translations-l10n                        # Qt's own dialogs in Italian (qtbase_it.qm)
  fonts-liberation                             # the faces the windows and reports are drawn in
)
package_packages=(
  dpkg-dev file         # the package's dependencies, read from the binaries
)
test_packages=(
  libbenchmark-dev                              # bench/ (not run by the tests)
  xvfb xdotool x11-utils openbox                # real-window tests, bare and under a window manager
  libx11-dev                                    # the worksheet test's ping to the program (Xlib)
  imagemagick                                   # their screenshots
  dbus at-spi2-core python3-pyatspi             # the accessibility test: the buses and a client
  cups cups-client printer-driver-cups-pdf poppler-utils  # printing tests
  locales                                       # an Italian locale for the comma tests
  libreoffice-calc-nogui                        # the batch command's CSV through Calc (tst_batch_calc)
  clang libclang-rt-dev                         # fuzz targets (libFuzzer runtime of the default clang)
  lintian desktop-file-utils appstream          # package checks
  g++-mingw-w64-x86-64-posix wine wine64 nsis icoutils unzip  # the Windows build and packages under Wine
)

packages=("${run_packages[@]}")
case "$mode" in
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
esac

nalf_install "${packages[@]}"

# The tests run a second time under an Italian locale (comma separator). It is
# listed in /etc/locale.gen, so that a later locale-gen keeps it.
if [ "$mode" = test ]; then
  if ! grep -qx 'it_IT\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    if grep -qx '# *it_IT\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
      nalf_as_root sed -i 's/^# *\(it_IT\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen
    else
      echo 'it_IT.UTF-8 UTF-8' | nalf_as_root tee -a /etc/locale.gen >/dev/null
    fi
    nalf_as_root locale-gen >/dev/null
  fi
  # Ubuntu's locale-gen takes the locale's name; Debian's ignores it.
  if ! locale -a 2>/dev/null | grep -ix 'it_IT.utf8' >/dev/null; then
    nalf_as_root locale-gen it_IT.UTF-8 >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -ix 'it_IT.utf8' >/dev/null; then
    echo "setup: locale-gen did not make it_IT.UTF-8" >&2
    exit 1
  fi
fi

[ "$mode" = package ] && exit 0

if [ ! -f build/build.ninja ]; then
  testing=OFF
  [ "$mode" = test ] && testing=ON
  cmake --preset default -DBUILD_TESTING=$testing >/dev/null
elif [ "$mode" = test ] && grep -qx 'BUILD_TESTING:BOOL=OFF' build/CMakeCache.txt; then
  cmake build -DBUILD_TESTING=ON >/dev/null
fi
if [ "$mode" = test ]; then
  cmake --build build -- --quiet
else
  # Ninja says "no work to do" for named targets even when quiet.
  cmake --build build --target nalf_it nalf_it_analisi nalf_it-batch nalf_it-power -- --quiet |
    { grep -vx 'ninja: no work to do\.' || true; }
fi

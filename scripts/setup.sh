#!/usr/bin/env bash
# Installs what the build and the tests need (only what is missing), then
# configures and builds into build/. Quiet when everything is in place.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ qt6-base-dev libgl-dev   # build
  libxcb1-dev fonts-liberation                  # window manager hints; the UI and report faces
  libboost-math-dev                             # reference t distribution in tests
  libbenchmark-dev                              # bench/ (not run by the tests)
  xvfb xdotool x11-utils openbox                # real-window tests, bare and under a window manager
  cups cups-client printer-driver-cups-pdf poppler-utils  # printing tests
  locales                                       # an Italian locale for the comma tests
  clang libclang-rt-14-dev                      # fuzz targets (libFuzzer runtime)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests run a second time under an Italian locale (comma separator).
if ! locale -a 2>/dev/null | grep -qix 'it_IT.utf8'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i it_IT -f UTF-8 it_IT.UTF-8
fi

if [ ! -f build/build.ninja ]; then
  cmake --preset default >/dev/null
fi
cmake --build --preset default -- --quiet

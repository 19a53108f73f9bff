#!/usr/bin/env bash
# Windows, built and checked from Linux with Debian's packages; also how a
# developer makes the Windows packages:
#   dist/NALF_it-<version>-windows-x86_64.zip  the portable programs
#   dist/NALF_it-<version>-setup.exe           the installer (NSIS)
#   dist/NALF_it-<version>-source.tar.gz       the source they were built from
#
# 1. Qt for MinGW (scripts/qt-mingw.sh), built once per machine when its
#    cache is missing; both programs cross-built against it (preset windows,
#    build-windows-qt/). Without Qt (NALF_SKIP_WINDOWS_QT=1): the libraries
#    without Qt and nalf_it-batch (preset windows-batch, build-windows/). A
#    build folder that exists is reused, and only what changed is rebuilt.
# 2. The preset's tests, by ctest, under Wine in a private prefix and on a
#    private X server (tests/windows/): the save routine's Windows half, the
#    batch command's process-level tests against the .exe and its outputs
#    against the Linux build's byte for byte; with Qt, the zip and the
#    installer made by CPack from that one build (the installer adds the mark
#    NALF_it.installed that tells the program it is installed), and the
#    installed and the portable NALF_it.exe driven along the end-to-end
#    driver's road under a point and a comma, their reports compared with the
#    Linux program's, their figures where each keeps them, and what the
#    uninstaller leaves; the MSI (wixl) and the setup's two modes (all users,
#    the current user only) each in a fresh prefix: installed silently, the
#    program driven, removed, and upgrades from the same binaries packaged
#    under a lower version. The Linux build in build/ gives the references
#    and the driver (built by the tests' fixture where needed); the checked
#    pictures of the windows go to build-windows-qt/screens/.
# 3. With Qt, the packages (zip, setup, MSI) into dist/, with the source they
#    were built from.
# Where MinGW-w64's maths library gives other bits than glibc's is a report
# of its own: bench/libm_report.sh.
# Installs what is missing (scripts/lib/install.sh). The exit status is 1
# when a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
started=$SECONDS
version=$(sed -n 's/^project(NALF_it VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# shellcheck source=lib/install.sh
. scripts/lib/install.sh
nalf_install g++-mingw-w64-x86-64-posix wine wine64 librsvg2-bin icoutils qt6-translations-l10n
with_qt=1
[ "${NALF_SKIP_WINDOWS_QT:-0}" = 1 ] && with_qt=0
if ((with_qt)); then
  nalf_install nsis wixl msitools unzip xvfb xdotool x11-utils imagemagick fonts-liberation
fi

# configure PRESET DIR: configures DIR with PRESET (quick on a folder
# configured before: what changed only).
configure() {
  mkdir -p "$2"
  cmake --preset "$1" >"$2/configure.log" 2>&1 ||
    { cat "$2/configure.log" >&2; exit 1; }
}

# The Linux build gives the reference outputs, the checks and the driver.
[ -f build/build.ninja ] || cmake --preset default >/dev/null

if ((with_qt)); then
  qt_started=$SECONDS
  NALF_QT_MINGW=$(bash scripts/qt-mingw.sh | tail -n1)
  export NALF_QT_MINGW
  echo "windows: Qt for MinGW in $NALF_QT_MINGW ($((SECONDS - qt_started)) s)"
  preset=windows
  dir=build-windows-qt
else
  preset=windows-batch
  dir=build-windows
fi
configure "$preset" "$dir"
cmake --build "$dir" -- --quiet
echo "windows: $dir built ($((SECONDS - started)) s)"

status=0
rm -rf "$dir/screens"
ctest --preset "$preset" || status=1
echo "windows: ctest --preset $preset ($((SECONDS - started)) s)"

if ((with_qt)); then
  # The packages the tests made and checked, and the source the LGPL's
  # relinking note points to (RELINKING.txt in both).
  mkdir -p dist
  rm -f dist/NALF_it-*-windows-x86_64.zip dist/NALF_it-*-setup.exe dist/NALF_it-*-x64.msi \
    dist/NALF_it-*-source.tar.gz
  packages=("$dir/packages/NALF_it-$version-windows-x86_64.zip" "$dir/packages/NALF_it-$version-setup.exe"
    "$dir/packages/NALF_it-$version-x64.msi")
  for p in "${packages[@]}"; do
    [ -f "$p" ] || { echo "windows: no $p made"; exit 1; }
  done
  cp "${packages[@]}" dist/
  git archive --format=tar.gz --prefix="NALF_it-$version/" -o "dist/NALF_it-$version-source.tar.gz" HEAD
  ls -l dist/NALF_it-"$version"-windows-x86_64.zip dist/NALF_it-"$version"-setup.exe dist/NALF_it-"$version"-x64.msi \
    dist/NALF_it-"$version"-source.tar.gz | awk '{printf "windows: %s %.1f MB\n", $NF, $5 / 1048576}'
fi
echo "windows: took $((SECONDS - started)) s"
exit "$status"

#!/usr/bin/env bash
# Windows, built and checked from Linux with Debian's packages; also how a
# developer makes the Windows packages:
#   dist/NALF_it-<version>-windows-x86_64.zip  the portable programs
#   dist/NALF_it-<version>-setup.exe           the setup (NSIS): all users or one
#   dist/NALF_it-<version>-x64.msi             the MSI, per machine
#   dist/NALF_it-<version>-source.tar.gz       the source they were built from
#
# 1. Qt for MinGW (scripts/qt-mingw.sh), built once per machine when its
#    cache is missing; both programs cross-built against it (preset windows,
#    build-windows-qt/), then the zip and the installer from that one build
#    through CPack (the installer adds the mark NALF_it.installed that tells
#    the program it is installed). Without Qt (NALF_SKIP_WINDOWS_QT=1): the
#    libraries without Qt and nalf_it-batch (preset windows-batch,
#    build-windows/). A build folder that exists is reused, not rebuilt.
# 2. The preset's tests, by ctest, under Wine in a private prefix
#    (tests/windows/): the save routine's Windows half, the batch command's
#    process-level tests against the .exe, and its outputs against the Linux
#    build's byte for byte (the Linux build in build/ is built by the tests'
#    fixture where needed).
# 3. With Qt, the Windows program as a user meets it, under Wine on a private
#    X server (Xvfb), driven by the end-to-end tests' steps (nalf_e2e_drive):
#    the installer run silently (/S), the installed NALF_it.exe computing,
#    saving its results and restoring its figures at the next start, under a
#    point and a comma decimal separator (Wine's regional setting), each saved
#    report compared byte for byte with the Linux program's; its data file in
#    %LOCALAPPDATA%\NALF_it, nothing beside the program; the uninstaller (/S)
#    leaving only that data file; then the zip unpacked into a folder with a
#    space, the same road, its data file beside the program. Then the MSI is
#    made and both installers checked, each in a fresh prefix
#    (scripts/windows-installers.sh): msiexec /i /qn and /x /qn, the setup's
#    /AllUsers and /CurrentUser, upgrades from a lower version, its pages.
# Where MinGW-w64's maths library gives other bits than glibc's is a report
# of its own: bench/libm_report.sh.
# Installs what is missing (scripts/lib/install.sh). The exit status is 1
# when a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS
version=$(sed -n 's/^project(NALF_it VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# shellcheck source=lib/install.sh
. scripts/lib/install.sh
nalf_install g++-mingw-w64-x86-64-posix wine wine64 librsvg2-bin icoutils qt6-translations-l10n
with_qt=1
[ "${NALF_SKIP_WINDOWS_QT:-0}" = 1 ] && with_qt=0
if ((with_qt)); then
  nalf_install nsis unzip xvfb xdotool x11-utils imagemagick fonts-liberation
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# configure PRESET DIR: configures DIR with PRESET once.
configure() {
  [ -f "$2/build.ninja" ] && return 0
  mkdir -p "$2"
  cmake --preset "$1" "${launcher[@]}" >"$2/configure.log" 2>&1 ||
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

if ((with_qt)); then
  # The packages, both from that build.
  mkdir -p dist
  rm -f dist/NALF_it-*-windows-x86_64.zip dist/NALF_it-*-setup.exe dist/NALF_it-*-source.tar.gz
  rm -rf build-windows-qt/cpack
  if ! cpack --config build-windows-qt/CPackConfig.cmake -G "ZIP;NSIS" -B build-windows-qt/cpack \
    >build-windows-qt/cpack.log 2>&1; then
    cat build-windows-qt/cpack.log >&2
    exit 1
  fi
  mv build-windows-qt/cpack/NALF_it-"$version"-windows-x86_64.zip build-windows-qt/cpack/NALF_it-"$version"-setup.exe dist/
  # The source the LGPL's relinking note points to (RELINKING.txt in both packages).
  git archive --format=tar.gz --prefix="NALF_it-$version/" -o "dist/NALF_it-$version-source.tar.gz" HEAD
  ls -l dist/NALF_it-"$version"-windows-x86_64.zip dist/NALF_it-"$version"-setup.exe \
    dist/NALF_it-"$version"-source.tar.gz | awk '{printf "windows: %s %.1f MB\n", $NF, $5 / 1048576}'
fi

tests_failed=0
ctest --preset "$preset" || tests_failed=1
echo "windows: ctest --preset $preset ($((SECONDS - started)) s)"

passed=0
failed=$tests_failed
pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "windows: FAIL $*"
}

# --- The Windows program as a user meets it ------------------------------------
if ((with_qt)); then
  gui_started=$SECONDS
  tmp=$(mktemp -d)
  export WINEPREFIX=$tmp/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  xvfb_pid=
  cleanup() {
    wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
  }
  trap cleanup EXIT
  drive=$root/build/tests/e2e/nalf_e2e_drive
  screens=$root/build-windows-qt/screens
  rm -rf "$screens"
  mkdir -p "$screens"
  # shellcheck source=lib/xvfb.sh
  . scripts/lib/xvfb.sh
  nalf_start_xvfb "$tmp"
  # A Wine session started without a display keeps drawing nowhere: this
  # one starts on the display.
  export DISPLAY=$display
  mkdir -p "$WINEPREFIX"
  wineserver -p
  if ! wineboot -i >"$tmp/wineboot.log" 2>&1; then
    cat "$tmp/wineboot.log" >&2
    echo "windows: cannot set up a Wine prefix" >&2
    exit 1
  fi

  # The faces the program asks for by name, which a Windows machine has and
  # Wine does not: their metric twins, as Windows' registry substitutes them.
  for face in "Courier New=Liberation Mono" "Arial=Liberation Sans" "Tahoma=Liberation Sans"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${face%%=*}" /d "${face#*=}" /f >/dev/null 2>&1
  done
  # The regional settings' decimal separator, as Control Panel sets it.
  separator() { wine reg add 'HKCU\Control Panel\International' /v sDecimal /d "$1" /f >/dev/null 2>&1; }
  local_app_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
  user_data=$local_app_data/NALF_it/nalf_it.txt
  program_files=$WINEPREFIX/drive_c/Program\ Files/NALF_it
  figures="100 15 50 10 0.6 20 70 55"
  restored_figures="71 56"

  # session NAME COMMAND...: starts the program with COMMAND on the display
  # and drives it with the steps in $steps (nalf_e2e_drive's); the program
  # must then end with status 0.
  session() {
    local name=$1 pid status=0
    shift
    DISPLAY=$display "$@" >"$tmp/$name.log" 2>&1 &
    pid=$!
    if ! NALF_E2E_SCREENS=$screens "$drive" "$display" "${steps[@]}" >"$tmp/$name.drive" 2>&1; then
      sed 's/^/windows:   /' "$tmp/$name.drive" "$tmp/$name.log"
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      return 1
    fi
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { echo "windows:   $name: exit status $status"; return 1; }
  }
  # road NAME SEP COMMAND...: the two starts a user makes: the eight
  # figures, "Calcola", the results saved to $tmp/NAME-1.txt, "Esci"; then
  # the program started again, the control figures restored, only the
  # patient's two scores typed, the results saved to $tmp/NAME-2.txt.
  road() {
    local name=$1 kind=windows
    shift 2
    case $name in linux*) kind=linux ;; esac
    # The path typed into the save dialog, as the program spells it.
    save_path() { if [ "$kind" = linux ]; then echo "$1"; else winepath -w "$1" | tr '\\' /; fi; }
    steps=(screenshot "$name-start" compute "$figures" screenshot "$name-computed"
      save "$(save_path "$tmp/$name-1.txt")" exit)
    session "$name-1" "$@" || return 1
    steps=(compute "$restored_figures" save "$(save_path "$tmp/$name-2.txt")" exit)
    session "$name-2" "$@"
  }
  # same_report NAME: the reports NAME saved equal the Linux program's.
  same_report() {
    local sep=$2 k
    for k in 1 2; do
      if ! cmp -s "$tmp/linux-$sep-$k.txt" "$tmp/$1-$k.txt"; then
        echo "windows:   $1-$k.txt differs from the Linux program's: $(cmp "$tmp/linux-$sep-$k.txt" "$tmp/$1-$k.txt" 2>&1 || true)"
        return 1
      fi
    done
  }
  check() {
    local name=$1
    shift
    if "$@"; then pass; else fail "$name"; fi
  }

  # The Linux program's reports, the reference: a copy in a folder of its own.
  mkdir -p "$tmp/linux-point" "$tmp/linux-comma"
  cp build/src/NALF_it "$tmp/linux-point/" && cp build/src/NALF_it "$tmp/linux-comma/"
  mkdir -m 700 -p "$tmp/linux-home/runtime"
  linux_env=(env -i PATH=/usr/bin:/bin HOME="$tmp/linux-home" XDG_RUNTIME_DIR="$tmp/linux-home/runtime"
    DISPLAY="$display" QT_QPA_PLATFORM=xcb)
  check "the Linux program's reports, point" road linux-point . "${linux_env[@]}" LC_ALL=C.UTF-8 "$tmp/linux-point/NALF_it"
  check "the Linux program's reports, comma" road linux-comma , "${linux_env[@]}" LC_ALL=it_IT.UTF-8 "$tmp/linux-comma/NALF_it"
  mv "$tmp/linux-point-1.txt" "$tmp/linux-.-1.txt"; mv "$tmp/linux-point-2.txt" "$tmp/linux-.-2.txt"
  mv "$tmp/linux-comma-1.txt" "$tmp/linux-,-1.txt"; mv "$tmp/linux-comma-2.txt" "$tmp/linux-,-2.txt"

  # The installer, silent.
  setup=$root/dist/NALF_it-$version-setup.exe
  installed() {
    wine "$setup" /S >"$tmp/setup.log" 2>&1 || { cat "$tmp/setup.log"; return 1; }
    local f
    for f in bin/NALF_it.exe bin/NALF_it.installed bin/nalf_it-batch.exe Uninstall.exe LICENSE RELINKING.txt \
      licenses/LGPL-3.txt; do
      [ -f "$program_files/$f" ] || { echo "windows:   not installed: $f"; return 1; }
    done
    find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it/NALF_it.lnk' | grep -q . ||
      { echo "windows:   no Start-menu entry NALF_it"; return 1; }
    wine reg query "$uninstall_key" >/dev/null 2>&1 || { echo "windows:   no uninstall entry"; return 1; }
  }
  uninstall_key="HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NALF_it"
  check "the installer (/S) puts both programs, the licences and a Start-menu entry in place" installed
  exe_installed='C:\Program Files\NALF_it\bin\NALF_it.exe'
  # Its figures in %LOCALAPPDATA%\NALF_it, nothing beside the program.
  installed_road() {
    local sep=$1 name=installed-$2
    rm -f "$user_data"
    separator "$sep"
    road "$name" "$sep" wine "$exe_installed" || return 1
    grep -qx "100 15 50 10 0.6 20 71 56 " "$user_data" ||
      { echo "windows:   $user_data: $(cat "$user_data" 2>/dev/null || echo missing)"; return 1; }
    [ ! -e "$program_files/bin/nalf_it.txt" ] || { echo "windows:   a data file beside the installed program"; return 1; }
    same_report "$name" "$sep"
  }
  check "the installed program computes, saves, restores its figures from %LOCALAPPDATA%; its reports are Linux's, point" \
    installed_road . point
  check "the same with a comma decimal separator" installed_road , comma
  # The uninstaller runs from a copy of itself and returns at once: wait for
  # the program folder to go.
  uninstalled() {
    wine "$program_files/Uninstall.exe" /S >"$tmp/uninstall.log" 2>&1 || { cat "$tmp/uninstall.log"; return 1; }
    for _ in $(seq 300); do
      [ -e "$program_files" ] || break
      sleep 0.2
    done
    local left
    left=$(find "$program_files" "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it*' 2>/dev/null; \
      [ ! -e "$program_files" ] || find "$program_files")
    [ -z "$left" ] || { echo "windows:   left after uninstalling: $left"; return 1; }
    wine reg query "$uninstall_key" >/dev/null 2>&1 &&
      { echo "windows:   the uninstall entry stays in the registry"; return 1; }
    [ -f "$user_data" ] || { echo "windows:   the uninstaller removed the user's data file"; return 1; }
  }
  check "the uninstaller (/S) removes what was installed and leaves the user's data file" uninstalled

  # The portable zip, in a folder with a space: its figures beside the program.
  portable="$tmp/cartella portatile"
  mkdir -p "$portable"
  unzip -q "dist/NALF_it-$version-windows-x86_64.zip" -d "$portable"
  exe_portable=$portable/NALF_it-$version-windows-x86_64/bin/NALF_it.exe
  zip_contents() {
    local listing
    listing=$(unzip -Z1 "dist/NALF_it-$version-windows-x86_64.zip" | sed 's|^[^/]*/||' | grep -v '/$' | sort)
    echo "$listing" | grep -qx 'bin/NALF_it.installed' && { echo "windows:   the installer's mark in the zip"; return 1; }
    echo "$listing" | grep -qi '\.dll$' && { echo "windows:   DLLs in the zip: $(echo "$listing" | grep -i '\.dll$')"; return 1; }
    for f in bin/NALF_it.exe bin/nalf_it-batch.exe LICENSE RELINKING.txt licenses/LGPL-3.txt licenses/GPL-3.txt \
      licenses/Qt-copyright.txt licenses/MinGW-w64-copyright.txt licenses/GCC-runtime-copyright.txt; do
      echo "$listing" | grep -qx "$f" || { echo "windows:   the zip lacks $f"; return 1; }
    done
    # Only Windows' own DLLs are imported.
    local dlls bad
    dlls=$(for f in "$portable"/*/bin/*.exe; do x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/.*DLL Name: //p'; done |
      tr 'A-Z' 'a-z' | sed 's/\.dll$//' | sort -u)
    echo "windows: the programs import: $(echo $dlls)"
    bad=$(echo "$dlls" | grep -vxE 'kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|winspool\.drv|imm32|winmm|ws2_32|uxtheme|dwmapi|shcore|version|setupapi|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|netapi32|userenv|wtsapi32|msvcrt|authz|mpr|comctl32|crypt32|bcrypt|ntdll|shlwapi|api-ms-win-.*' || true)
    [ -z "$bad" ] || { echo "windows:   imports DLLs that are not Windows' own: $bad"; return 1; }
  }
  check "the zip holds the two programs and the licences, no DLL, and they import only Windows' own" zip_contents
  portable_road() {
    local sep=$1 name=portable-$2 beside
    beside=$(dirname "$exe_portable")/nalf_it.txt
    rm -f "$beside"
    separator "$sep"
    local before
    before=$(cat "$user_data" 2>/dev/null)
    road "$name" "$sep" wine "$exe_portable" || return 1
    grep -qx "100 15 50 10 0.6 20 71 56 " "$beside" ||
      { echo "windows:   $beside: $(cat "$beside" 2>/dev/null || echo missing)"; return 1; }
    [ "$(cat "$user_data" 2>/dev/null)" = "$before" ] || { echo "windows:   the portable program wrote $user_data"; return 1; }
    same_report "$name" "$sep"
  }
  check "the portable program computes, saves, restores its figures from beside itself; its reports are Linux's, point" \
    portable_road . point
  check "the same with a comma decimal separator" portable_road , comma
  separator .
  # shellcheck source=windows-installers.sh
  . scripts/windows-installers.sh
  echo "windows: the Windows program under Wine: $((SECONDS - gui_started)) s; screenshots in $screens"
fi

echo "windows: took $((SECONDS - started)) s"
((with_qt)) && echo "windows: the window program's checks: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

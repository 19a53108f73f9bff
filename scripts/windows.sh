#!/usr/bin/env bash
# Windows, built and checked from Linux with Debian's packages; also how a
# developer makes the Windows packages:
#   dist/NALF_it-<version>-windows-x86_64.zip  the portable programs
#   dist/NALF_it-<version>-setup.exe           the installer (NSIS)
#   dist/NALF_it-<version>-source.tar.gz       the source they were built from
#
# 1. Cross builds with MinGW-w64 (posix threads): the libraries without Qt
#    and nalf_it-batch (preset windows-batch, build-windows/); Qt for MinGW
#    (scripts/qt-mingw.sh, built once per machine when its cache is missing);
#    both programs against it for the zip (preset windows, build-windows-qt/)
#    and for the installer (preset windows-installer, NALF_INSTALLED_LAYOUT,
#    build-windows-installer/), then the packages through CPack.
# 2. Under Wine, headless, in a private prefix in a temporary folder:
#    - the batch command's checks (tst_batch_command of the Linux build in
#      build/, pointed at the .exe through NALF_BATCH_WINE);
#    - its output, standard error and exit status against the Linux build's,
#      byte for byte, as CSV and as --report, on tests/batch/fixtures/ and on
#      a generated file of 100,000 cases with sample sizes from 2 to 999,999;
#    - the save routine's Windows half (tests/windows/save_probe.cpp): a new
#      and a replaced file, a name outside the ANSI code page, a read-only
#      file, a file another process holds open, the access list kept, and a
#      full disk (a small tmpfs in a private mount namespace, as root);
#    - a report, not a check, of where MinGW-w64's long double sqrtl, atanl,
#      sinl and cosl give other bits than glibc's, and whether the Student t
#      distribution's doubles change with them (tests/windows/libm_probe.cpp).
# 3. The Windows program as a user meets it, under Wine on a private X server
#    (Xvfb), driven by the end-to-end tests' steps (nalf_e2e_drive): the
#    installer run silently (/S), the installed NALF_it.exe computing, saving
#    its results and restoring its figures at the next start, under a point
#    and a comma decimal separator (Wine's regional setting), each saved
#    report compared byte for byte with the Linux program's; its data file in
#    %LOCALAPPDATA%\NALF_it, nothing beside the program; the uninstaller (/S)
#    leaving only that data file; then the zip unpacked into a folder with a
#    space, the same road, its data file beside the program. Screenshots of
#    both windows go to build-windows-qt/screens/.
# Installs what is missing (scripts/lib/install.sh). NALF_SKIP_WINDOWS_QT=1
# leaves out Qt and the window program (parts 1 and 3 but the batch command).
# The last line reads "windows: N passed, M failed"; the exit status is 1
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
if [ ! -f build/build.ninja ]; then
  cmake --preset default >/dev/null
fi
linux_targets=(nalf_it-batch tst_batch_command)
((with_qt)) && linux_targets+=(nalf_it nalf_e2e_drive)
cmake --build build --target "${linux_targets[@]}" -- --quiet
configure windows-batch build-windows
cmake --build build-windows -- --quiet
echo "windows: cross build without Qt done ($((SECONDS - started)) s)"

if ((with_qt)); then
  qt_started=$SECONDS
  NALF_QT_MINGW=$(bash scripts/qt-mingw.sh | tail -n1)
  export NALF_QT_MINGW
  echo "windows: Qt for MinGW in $NALF_QT_MINGW ($((SECONDS - qt_started)) s)"
  # ccache keeps the second build to the one file that differs (data_folder.cpp) and the links.
  for preset in windows windows-installer; do
    dir=build-$preset
    [ "$preset" = windows ] && dir=build-windows-qt
    configure "$preset" "$dir"
    cmake --build "$dir" -- --quiet
  done
  echo "windows: both programs cross-built against Qt ($((SECONDS - started)) s)"
  # The packages: the zip from the portable build, the installer from the installer's.
  mkdir -p dist
  rm -f dist/NALF_it-*-windows-x86_64.zip dist/NALF_it-*-setup.exe dist/NALF_it-*-source.tar.gz
  for pair in "build-windows-qt ZIP" "build-windows-installer NSIS"; do
    set -- $pair
    rm -rf "$1/cpack"
    if ! cpack --config "$1/CPackConfig.cmake" -G "$2" -B "$1/cpack" >"$1/cpack.log" 2>&1; then
      cat "$1/cpack.log" >&2
      exit 1
    fi
  done
  mv build-windows-qt/cpack/NALF_it-"$version"-windows-x86_64.zip build-windows-installer/cpack/NALF_it-"$version"-setup.exe dist/
  # The source the LGPL's relinking note points to (RELINKING.txt in both packages).
  git archive --format=tar.gz --prefix="NALF_it-$version/" -o "dist/NALF_it-$version-source.tar.gz" HEAD
  ls -l dist/NALF_it-"$version"-windows-x86_64.zip dist/NALF_it-"$version"-setup.exe \
    dist/NALF_it-"$version"-source.tar.gz | awk '{printf "windows: %s %.1f MB\n", $NF, $5 / 1048576}'
fi
linux=$root/build/src/nalf_it-batch
exe=$root/build-windows/src/nalf_it-batch.exe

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
# One server for the whole run, so that no process meets one shutting down.
mkdir -p "$WINEPREFIX"
wineserver -p
if ! wineboot -i >"$tmp/wineboot.log" 2>&1; then
  cat "$tmp/wineboot.log" >&2
  echo "windows: cannot set up a Wine prefix" >&2
  exit 1
fi
windows=$tmp/nalf_it-batch
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$exe" >"$windows"
chmod +x "$windows"

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "windows: FAIL $*"
}

# The save routine's Windows half, each row a check; a row the system cannot
# show (Wine keeps no access list as set) is reported, not counted.
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Wpedantic -Isrc tests/windows/save_probe.cpp \
  build-windows/src/platform/libnalf_platform.a -static -o "$tmp/save_probe.exe"
mkdir -p "$tmp/saves" "$tmp/full"
wine "$tmp/save_probe.exe" "$(winepath -w "$tmp/saves")" >"$tmp/save_probe.log" 2>&1 || true
while read -r status row; do
  case $status in
    ok) pass ;;
    FAIL) fail "save: $row" ;;
    skip) echo "windows: save: not shown under Wine: $row" ;;
    *) fail "save probe: $status $row" ;;
  esac
done <"$tmp/save_probe.log"
grep -q '^ok' "$tmp/save_probe.log" || fail "the save probe ran no row"
# A full disk: a 256 KiB tmpfs in a private mount namespace, with a Wine
# server of its own there (the shared one would not see the mount).
if [ "$(id -u)" -eq 0 ]; then
  full=$(winepath -w "$tmp/full")\\data.txt
  wineserver -k
  wineserver -w
  outcome=$(unshare -m --propagation private sh -c 'mount -t tmpfs -o size=256k tmpfs "$1" &&
    printf "old figures" >"$1/data.txt" && wine "$2" --fill "$3"; wineserver -k' \
    sh "$tmp/full" "$tmp/save_probe.exe" "$full" 2>&1 | tr -d '\r' || true)
  wineserver -p
  if [ "$outcome" = "code 101, old bytes kept, temporaries 0" ]; then
    pass
  else
    fail "save on a full disk: $outcome (want code 101, old bytes kept, temporaries 0)"
  fi
else
  echo "windows: save: a full disk needs root (a tmpfs in a private mount namespace)"
fi
echo "windows: save routine under Wine: $(grep -c '^ok' "$tmp/save_probe.log") rows passed$([ "$(id -u)" -eq 0 ] && echo ", full disk checked")"

# The batch command's checks against the .exe; each function and data row
# counts once.
log=$tmp/tst_batch_command.log
NALF_BATCH_WINE=$windows LC_ALL=C.UTF-8 build/tests/batch/tst_batch_command >"$log" 2>&1 || true
if grep -q '^Totals: ' "$log"; then
  qt_passed=$(grep '^PASS ' "$log" | grep -cv 'initTestCase()\|cleanupTestCase()' || true)
  qt_failed=$(grep -c '^FAIL! ' "$log" || true)
  passed=$((passed + qt_passed))
  failed=$((failed + qt_failed))
  grep -A4 '^FAIL! ' "$log" | sed 's/^/windows: /' || true
  grep '^SKIP ' "$log" | sed 's/^/windows: /' || true
  echo "windows: tst_batch_command under Wine: $qt_passed passed, $qt_failed failed"
else
  sed 's/^/windows: /' "$log"
  fail "tst_batch_command under Wine did not finish"
fi

# compare NAME LOCALE INPUT ARGS...: runs both builds with ARGS, LC_ALL=LOCALE
# and standard input from INPUT, and compares standard output, standard error
# and exit status. Outputs stay in $tmp/NAME.linux and $tmp/NAME.windows.
compare() {
  local name=$1 locale=$2 input=$3
  shift 3
  local status_linux=0 status_windows=0
  LC_ALL=$locale "$linux" "$@" <"$input" >"$tmp/$name.linux" 2>"$tmp/$name.linux.err" || status_linux=$?
  LC_ALL=$locale "$windows" "$@" <"$input" >"$tmp/$name.windows" 2>"$tmp/$name.windows.err" || status_windows=$?
  if [ "$status_linux" != "$status_windows" ]; then
    fail "$name: exit status $status_windows, Linux $status_linux"
  elif ! cmp -s "$tmp/$name.linux" "$tmp/$name.windows"; then
    fail "$name: standard output differs from Linux's: $(cmp "$tmp/$name.linux" "$tmp/$name.windows" 2>&1 || true)"
  elif ! cmp -s "$tmp/$name.linux.err" "$tmp/$name.windows.err"; then
    fail "$name: standard error differs from Linux's"
    diff "$tmp/$name.linux.err" "$tmp/$name.windows.err" | head -n 6 | sed 's/^/windows:   /' || true
  else
    pass
  fi
}

italian=""
locale -a 2>/dev/null | grep -qix 'it_IT.utf8' && italian=it_IT.UTF-8
for fixture in tests/batch/fixtures/*.csv; do
  case $fixture in *.expected.csv) continue ;; esac
  base=$(basename "$fixture" .csv)
  compare "$base" C.UTF-8 /dev/null --jobs 2 "$fixture"
  compare "$base-stdin" C.UTF-8 "$fixture" --jobs 2
  compare "$base-report" C.UTF-8 /dev/null --jobs 2 --report "$fixture"
  [ -z "$italian" ] || compare "$base-report-it" "$italian" /dev/null --jobs 2 --report "$fixture"
  echo "windows: $fixture compared: CSV from the file and from standard input, --report${italian:+ in C and Italian}"
done

# A file name outside the ANSI code pages: the manifest makes UTF-8 the
# active code page, so main's arguments and fopen take it as it is.
unicode_name="build-windows/casi \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC.csv"
unicode_name=$(printf "$unicode_name")
cp tests/batch/fixtures/cases.csv "$unicode_name"
compare unicode-name C.UTF-8 /dev/null "$unicode_name"
echo "windows: a file named \"${unicode_name#build-windows/}\" read by both builds"

# 100,000 cases: sample sizes 3 to 1,001 for most, every 250th (400 cases)
# spread evenly over the logarithm from 1,000 to 999,999, the last two
# 999,998 and 999,999, the first 2 (refused: too small); correlations from
# -0.99 to 0.99, scores from near the means to far beyond them; every 997th
# case refused (a correlation of 1.5).
cases=100000
generated=$tmp/generated.csv
LC_ALL=C awk -v cases="$cases" 'BEGIN {
  print "mean_x,sd_x,mean_y,sd_y,r,n,score_x,score_y"
  for (i = 1; i <= cases; ++i) {
    if (i == 1) n = 2
    else if (i == cases) n = 999999
    else if (i == cases - 1) n = 999998
    else if (i % 250 == 0) n = int(exp(log(1000) + (log(999999) - log(1000)) * i / cases))
    else n = 2 + (i * 7919) % 1000
    mx = 90 + i % 37; my = 45 + i % 23; sx = 10 + i % 7; sy = 8 + i % 5
    r = i % 997 == 0 ? 1.5 : ((i * 37) % 199 - 99) / 100
    spread = i % 11 == 0 ? 40 : i % 3 == 0 ? 12 : 4
    x = mx + ((i * 13) % 41 - 20) / 80 * spread * sx
    y = my - ((i * 17) % 43 - 21) / 84 * spread * sy
    printf "%d,%d.%d,%d,%d.%02d,%.2f,%d,%.3f,%.2f\n", mx, sx, i % 10, my, sy, i % 100, r, n, x, y
  }
}' >"$generated"

compare generated C.UTF-8 /dev/null --jobs 2 "$generated"
# Rows that differ, with their cases: the count and the first five.
differing=$(paste -d '\n' "$tmp/generated.linux" "$tmp/generated.windows" | LC_ALL=C awk -v cases="$generated" '
  NR % 2 { linux = $0; next }
  $0 != linux {
    if (++n > 5) next
    split(linux, field, ",")
    line = 0
    while (line < field[1] && (getline input < cases) > 0) ++line
    print "windows:   case " input "\nwindows:     Linux   " linux "\nwindows:     Windows " $0
  }
  END { print "windows: generated cases whose CSV rows differ: " n + 0 }')
echo "$differing" | tail -n 1
if [ "$(echo "$differing" | wc -l)" -gt 1 ]; then
  echo "$differing" | head -n -1
fi
compare generated-report C.UTF-8 /dev/null --jobs 2 --report "$generated"
rows=$(($(wc -l <"$tmp/generated.linux") - 1))
echo "windows: generated cases compared: $cases ($rows CSV rows, sample sizes 2 to 999,999), CSV and --report"

# The maths libraries, bit for bit: a report, the statistics stay as they are.
probe_flags=(-std=c++20 -O2 -Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math -Isrc tests/windows/libm_probe.cpp src/stats/student_t.cpp)
g++ "${probe_flags[@]}" -o "$tmp/libm_probe"
x86_64-w64-mingw32-g++-posix "${probe_flags[@]}" -static -o "$tmp/libm_probe.exe"
"$tmp/libm_probe" 200000 >"$tmp/libm.linux"
wine "$tmp/libm_probe.exe" 200000 >"$tmp/libm.windows"
paste -d ' ' "$tmp/libm.linux" "$tmp/libm.windows" | LC_ALL=C awk '
  { ++calls[$1] }
  $2 != $6 { ++argument[$1]; next }
  $3 != $7 { ++bits[$1]; if (bits[$1] <= 2) example[$1] = example[$1] "\nwindows:     " $1 "(" $2 "): glibc " $3 ", MinGW-w64 " $7 }
  $4 != $8 { ++doubles[$1] }
  END {
    split("sqrtl atanl sinl cosl cdf", names, " ")
    for (k = 1; k <= 5; ++k) {
      f = names[k]
      printf "windows: libm: %-5s %d calls, %d with other bits than glibc, %d of them after rounding to double%s%s\n",
             f == "cdf" ? "t cdf" : f, calls[f], bits[f], doubles[f],
             argument[f] ? sprintf(" (%d more on arguments already apart)", argument[f]) : "", example[f]
    }
    if (bits["cdf"])
      print "windows: note: where a sinl or cosl difference survives rounding to double, the t cdf and so the\n" \
            "windows:   p values of the Windows build differ from the Linux build'"'"'s in their last digits"
  }'

# --- The Windows program as a user meets it ------------------------------------
if ((with_qt)); then
  gui_started=$SECONDS
  drive=$root/build/tests/e2e/nalf_e2e_drive
  screens=$root/build-windows-qt/screens
  rm -rf "$screens"
  mkdir -p "$screens"
  # shellcheck source=lib/xvfb.sh
  . scripts/lib/xvfb.sh
  nalf_start_xvfb "$tmp"
  # A Wine session started without a display keeps drawing nowhere: start
  # a new one on this display.
  wineserver -k
  wineserver -w
  export DISPLAY=$display
  wineserver -p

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
    for f in bin/NALF_it.exe bin/nalf_it-batch.exe Uninstall.exe LICENSE RELINKING.txt licenses/LGPL-3.txt; do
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
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

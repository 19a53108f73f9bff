#!/usr/bin/env bash
# The Qt-free part on Windows. Cross-compiles the libraries without Qt and
# nalf_it-batch for 64-bit Windows with Debian's MinGW-w64 (posix threads,
# cmake/mingw-w64-x86_64.cmake) into build-windows/, then runs the .exe under
# Wine, headless, in a private prefix in a temporary folder:
#   - the batch command's checks (tst_batch_command of the Linux build in
#     build/, pointed at the .exe through NALF_BATCH_WINE);
#   - its output, standard error and exit status against the Linux build's,
#     byte for byte, as CSV and as --report, on tests/batch/fixtures/ and on a
#     generated file of 100,000 cases with sample sizes from 2 to 999,999;
#   - a report, not a check, of where MinGW-w64's long double sqrtl, atanl,
#     sinl and cosl give other bits than glibc's, and whether the Student t
#     distribution's doubles change with them (tests/windows/libm_probe.cpp).
# Installs the cross compiler and Wine when missing. The last line reads
# "windows: N passed, M failed"; the exit status is 1 when a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$SECONDS

packages=(g++-mingw-w64-x86-64-posix wine wine64)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "windows: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Linux build gives the reference outputs and the checks.
if [ ! -f build/build.ninja ]; then
  cmake --preset default >/dev/null
fi
cmake --build build --target nalf_it-batch tst_batch_command -- --quiet
if [ ! -f build-windows/build.ninja ]; then
  # Boost.Math is headers only, the same for every target: the Debian copy,
  # seen through a folder of its own so that no other system header leaks in.
  mkdir -p build-windows/boost-include
  ln -sfn /usr/include/boost build-windows/boost-include/boost
  cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNALF_WINDOWS=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DBoost_INCLUDE_DIR="$PWD/build-windows/boost-include" >/dev/null
fi
cmake --build build-windows -- --quiet
linux=$root/build/src/nalf_it-batch
exe=$root/build-windows/src/nalf_it-batch.exe

tmp=$(mktemp -d)
export WINEPREFIX=$tmp/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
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

echo "windows: took $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Where MinGW-w64's long double sqrtl, atanl, sinl and cosl give other bits
# than glibc's, and whether the Student t distribution's doubles change with
# them: nalf_libm_report of the Linux build against the Windows build's under
# Wine. A report; the statistics stay as they are.
#
#   bench/libm_report.sh [COUNT [LINUX_BUILD [WINDOWS_BUILD]]]
#
# COUNT pairs of degrees of freedom and t (200000); the builds default to
# build/ and build-windows/ (the presets default and windows-batch), whose
# target nalf_libm_report must be built.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200000}
linux=${2:-build}/bench/nalf_libm_report
windows=${3:-build-windows}/bench/nalf_libm_report.exe
for f in "$linux" "$windows"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "no $f: build the target nalf_libm_report first" >&2; exit 2; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$linux" "$count" >"$tmp/libm.linux"
WINEDEBUG=-all wine "$windows" "$count" >"$tmp/libm.windows"
paste -d ' ' "$tmp/libm.linux" "$tmp/libm.windows" | LC_ALL=C awk '
  { ++calls[$1] }
  $2 != $6 { ++argument[$1]; next }
  $3 != $7 { ++bits[$1]; if (bits[$1] <= 2) example[$1] = example[$1] "\n    " $1 "(" $2 "): glibc " $3 ", MinGW-w64 " $7 }
  $4 != $8 { ++doubles[$1] }
  END {
    split("sqrtl atanl sinl cosl cdf", names, " ")
    for (k = 1; k <= 5; ++k) {
      f = names[k]
      printf "libm: %-5s %d calls, %d with other bits than glibc, %d of them after rounding to double%s%s\n",
             f == "cdf" ? "t cdf" : f, calls[f], bits[f], doubles[f],
             argument[f] ? sprintf(" (%d more on arguments already apart)", argument[f]) : "", example[f]
    }
    if (bits["cdf"])
      print "note: where a sinl or cosl difference survives rounding to double, the t cdf and so the\n" \
            "  p values of the Windows build differ from the Linux build'"'"'s in their last digits"
  }'

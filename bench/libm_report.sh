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
# targets nalf_libm_report and nalf_it-batch must be built. Last, the rows of
# `nalf_it-batch --estimates` that differ between the two builds on COUNT / 10
# generated cases (tests/support/generate_cases.awk): the estimates come from
# Boost's distributions, evaluated with those functions, and are written
# rounded to 13 significant digits (src/estimates), so only a value whose two
# results fall either side of a rounding boundary shows.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200000}
linux=${2:-build}/bench/nalf_libm_report
windows=${3:-build-windows}/bench/nalf_libm_report.exe
linux_batch=${2:-build}/src/nalf_it-batch
windows_batch=${3:-build-windows}/src/nalf_it-batch.exe
for f in "$linux" "$windows" "$linux_batch" "$windows_batch"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "no $f: build the targets nalf_libm_report and nalf_it-batch first" >&2; exit 2; }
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

cases=$((count / 10))
LC_ALL=C awk -v cases="$cases" -f tests/support/generate_cases.awk >"$tmp/cases.csv"
# Exit status 1: some generated case is refused, in both builds alike.
"$linux_batch" --estimates "$tmp/cases.csv" >"$tmp/estimates.linux" || true
WINEDEBUG=-all wine "$windows_batch" --estimates "$tmp/cases.csv" >"$tmp/estimates.windows" || true
paste -d '\n' "$tmp/estimates.linux" "$tmp/estimates.windows" | LC_ALL=C awk -v cases="$cases" '
  NR % 2 { linux = $0; next }
  $0 != linux { if (++rows <= 2) example = example "\n    Linux   " linux "\n    Windows " $0 }
  END { printf "estimates: %d generated cases, %d rows of --estimates differ%s\n", cases, rows, example }'

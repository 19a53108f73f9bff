#!/usr/bin/env bash
# same_as_linux.sh LINUX WINDOWS FIXTURES: the Windows batch command (WINDOWS,
# a command that runs the .exe) against the Linux one (LINUX), byte for
# byte: standard output, standard error and exit status, as CSV from a file
# and from standard input and as --report (also in Italian where the locale
# exists) and with the estimates (rounded to 13 significant digits by
# both builds), on every input of the folder FIXTURES, with the estimates,
# the Bayesian test and the verdict on its cases.csv, with a control sample
# from a file (controls/: without and with covariates), on a file named outside
# the ANSI code pages, and on 100,000 generated cases
# (tests/support/generate_cases.awk) with sample sizes 2 to 999,999.
# Each difference is printed; the exit status is 1 when there was one.
set -uo pipefail
linux=$1 windows=$2 fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# compare NAME LOCALE INPUT ARGS...: both commands with ARGS, LC_ALL=LOCALE
# and standard input from INPUT; their outputs stay in $tmp/NAME.*.
compare() {
  local name=$1 locale=$2 input=$3
  shift 3
  local status_linux=0 status_windows=0
  LC_ALL=$locale "$linux" "$@" <"$input" >"$tmp/$name.linux" 2>"$tmp/$name.linux.err" || status_linux=$?
  LC_ALL=$locale "$windows" "$@" <"$input" >"$tmp/$name.windows" 2>"$tmp/$name.windows.err" || status_windows=$?
  if [ "$status_linux" != "$status_windows" ]; then
    echo "$name: exit status $status_windows, Linux $status_linux"
  elif ! cmp -s "$tmp/$name.linux" "$tmp/$name.windows"; then
    echo "$name: standard output differs from Linux's: $(cmp "$tmp/$name.linux" "$tmp/$name.windows" 2>&1)"
  elif ! cmp -s "$tmp/$name.linux.err" "$tmp/$name.windows.err"; then
    echo "$name: standard error differs from Linux's:"
    diff "$tmp/$name.linux.err" "$tmp/$name.windows.err" | head -n 6
  else
    return 0
  fi
  failed=1
  return 1
}

italian=""
locale -a 2>/dev/null | grep -ix 'it_IT.utf8' >/dev/null && italian=it_IT.UTF-8
for fixture in "$fixtures"/*.csv; do
  case $fixture in *.expected.csv) continue ;; esac
  base=$(basename "$fixture" .csv)
  compare "$base" C.UTF-8 /dev/null --jobs 2 "$fixture"
  compare "$base-stdin" C.UTF-8 "$fixture" --jobs 2
  compare "$base-report" C.UTF-8 /dev/null --jobs 2 --report "$fixture"
  [ -z "$italian" ] || compare "$base-report-it" "$italian" /dev/null --jobs 2 --report "$fixture"
  compare "$base-estimates" C.UTF-8 /dev/null --jobs 2 --estimates --level 0.9 "$fixture"
done

# The estimates, the Bayesian test under both priors and the verdict: the
# Bayesian figures written to ten significant digits, the same on both
# systems.
for prior in calibrated standard; do
  compare "bayes-$prior" C.UTF-8 /dev/null --jobs 2 --estimates --bayes --prior "$prior" --verdict \
    "$fixtures/cases.csv"
done

# A control sample read from a file, without and with covariates, with every
# analysis its columns allow and as reports.
controls=$fixtures/controls
if [ -d "$controls" ]; then
  from_controls=(--controls "$controls/raw.csv" --task naming --task fluency --id-column code)
  compare controls C.UTF-8 /dev/null --jobs 2 "${from_controls[@]}" --estimates --bayes --verdict \
    "$controls/patients.csv"
  compare controls-report C.UTF-8 /dev/null --jobs 2 "${from_controls[@]}" --report "$controls/patients.csv"
  for prior in calibrated standard; do
    compare "controls-covariates-$prior" C.UTF-8 /dev/null --jobs 2 "${from_controls[@]}" \
      --covariate age --covariate school --verdict --prior "$prior" "$controls/patients.csv"
  done
  compare controls-one-task C.UTF-8 /dev/null --controls "$controls/raw.csv" --task fluency --covariate age \
    "$controls/patients.csv"
fi

# A file name outside the ANSI code pages: the manifest makes UTF-8 the
# active code page, so main's arguments and fopen take it as it is.
unicode_name=$tmp/$(printf 'casi \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC.csv')
cp "$fixtures/cases.csv" "$unicode_name"
compare unicode-name C.UTF-8 /dev/null "$unicode_name"

generated=$tmp/generated.csv
LC_ALL=C awk -v cases=100000 -f "$here/../support/generate_cases.awk" >"$generated"
if ! compare generated C.UTF-8 /dev/null --jobs 2 "$generated"; then
  # The first five rows that differ, with their cases.
  paste -d '\n' "$tmp/generated.linux" "$tmp/generated.windows" | LC_ALL=C awk -v cases="$generated" '
    NR % 2 { linux = $0; next }
    $0 != linux {
      if (++n > 5) next
      split(linux, field, ",")
      line = 0
      while (line < field[1] && (getline input < cases) > 0) ++line
      print "  case " input "\n    Linux   " linux "\n    Windows " $0
    }
    END { print "  generated cases whose CSV rows differ: " n + 0 }'
fi
compare generated-report C.UTF-8 /dev/null --jobs 2 --report "$generated"
exit "$failed"

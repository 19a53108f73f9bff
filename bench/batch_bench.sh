#!/usr/bin/env bash
# Times the whole nalf_it-batch process over generated inputs: wall and CPU
# time, peak memory (max RSS), in CSV and in --report mode.
#
#   bench/batch_bench.sh [BUILD_DIR [CASES...]]
#
# BUILD_DIR defaults to build, CASES to 100000 1000000. Peak memory needs GNU
# time (/usr/bin/time, Debian package "time"); without it only times are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(100000 1000000)

exe=$build/src/nalf_it-batch
[ -x "$exe" ] || { echo "no $exe: build the target nalf_it-batch first" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Deterministic cases of the size typing produces; sample sizes 10 to 500.
generate() {
  LC_ALL=C awk -v n="$1" 'BEGIN {
    print "mean_x,sd_x,mean_y,sd_y,r,n,score_x,score_y"
    for (i = 1; i <= n; ++i) {
      mx = 90 + i % 37; my = 45 + i % 23
      printf "%d,%d.%d,%d,%d.%d,%.2f,%d,%d,%d\n", mx, 10 + i % 7, i % 10, my, 8 + i % 5, i % 9,
             (i % 181 - 90) / 100, 10 + i % 491, mx - 30 + i % 61, my - 20 + i % 41
    }
  }' > "$2"
}

# Runs the command, its timing into $tmp/time; every generated case must pass.
run() {
  local label=$1
  shift
  local status=0
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -o "$tmp/time" -f "$label: %e s wall, %U s user, %S s system, %M KiB max RSS" "$@" || status=$?
  else
    local TIMEFORMAT="$label: %R s wall, %U s user, %S s system"
    { time "$@" 2> /dev/null; } 2> "$tmp/time" || status=$?
  fi
  if ((status)); then
    echo "$label: nalf_it-batch exited with $status" >&2
    exit 1
  fi
}

for n in "${sizes[@]}"; do
  input=$tmp/cases_$n.csv
  generate "$n" "$input"
  echo "$n cases, $(wc -c < "$input") bytes"
  run "  csv   " "$exe" "$input" > "$tmp/out.csv"
  cat "$tmp/time"
  rows=$(($(wc -l < "$tmp/out.csv") - 1))
  [ "$rows" -eq "$n" ] || { echo "  expected $n rows, got $rows" >&2; exit 1; }
  run "  report" env LC_ALL=it_IT.UTF-8 "$exe" --report "$input" > "$tmp/out.txt"
  cat "$tmp/time"
  echo "  report output: $(wc -c < "$tmp/out.txt") bytes"
  rm -f "$tmp/out.csv" "$tmp/out.txt"
done

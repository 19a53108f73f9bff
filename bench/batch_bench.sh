#!/usr/bin/env bash
# Times the whole nalf_it-batch process over generated inputs: wall and CPU
# time, peak memory (max RSS), in CSV and in --report mode.
#
#   bench/batch_bench.sh [-n SAMPLE_SIZE] [-j "JOBS..."] [-e | -b] [BUILD_DIR [CASES...]]
#
# BUILD_DIR defaults to build, CASES to 100000 1000000. The cases are
# tests/support/generate_cases.awk's valid ones (sample sizes 3 to 999,999,
# mostly up to 1,001), or all of SAMPLE_SIZE with -n. -j runs each mode once per
# --jobs value given (e.g. -j "1 2") and prints the speed-up in wall time
# over the first; without it the command picks its own number of jobs. -e
# times the CSV with and without --estimates instead of CSV and --report; -b
# times --bayes under each prior (calibrated, then standard) instead.
# Peak memory needs GNU time (/usr/bin/time, Debian package "time"); without
# it only times are shown.
set -euo pipefail
cd "$(dirname "$0")/.."

sample=0
jobs=()
estimates=0
bayes=0
while getopts 'n:j:eb' option; do
  case "$option" in
    n) sample=$OPTARG ;;
    j) read -r -a jobs <<< "$OPTARG" ;;
    e) estimates=1 ;;
    b) bayes=1 ;;
    *) echo "usage: $0 [-n SAMPLE_SIZE] [-j \"JOBS...\"] [-e | -b] [BUILD_DIR [CASES...]]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

build=${1:-build}
shift || true
sizes=("$@")
((${#sizes[@]})) || sizes=(100000 1000000)

exe=$build/src/nalf_it-batch
[ -x "$exe" ] || { echo "no $exe: build the target nalf_it-batch first" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The valid cases of tests/support/generate_cases.awk, all of one sample
# size with -n.
generate() {
  LC_ALL=C awk -v cases="$1" -v sample="$sample" -v valid=1 -f tests/support/generate_cases.awk > "$2"
}

# Runs the command, its timing into $tmp/time and its wall time into
# $tmp/wall; every generated case must pass (with --bayes under the calibrated
# prior the cases of three controls are refused, status 1).
run() {
  local label=$1 allowed=$2
  shift 2
  local status=0
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -o "$tmp/time" -f "$label: %e s wall, %U s user, %S s system, %M KiB max RSS" "$@" || status=$?
  else
    local TIMEFORMAT="$label: %R s wall, %U s user, %S s system"
    { time "$@" 2> /dev/null; } 2> "$tmp/time" || status=$?
  fi
  # GNU time's own line about the status 1 allowed above.
  sed -i '/^Command exited with non-zero status/d' "$tmp/time"
  if ((status)) && ((status != allowed)); then
    echo "$label: nalf_it-batch exited with $status" >&2
    exit 1
  fi
  sed -n 's/.*: \([0-9.]*\) s wall.*/\1/p' "$tmp/time" > "$tmp/wall"
}

# One mode ("csv", "report", "estimates", "bayes" or "bayes-standard") over
# $input, once per jobs value.
measure() {
  local mode=$1 first="" j
  local -a args=()
  [ "$mode" = report ] && args=(--report)
  [ "$mode" = estimates ] && args=(--estimates)
  [ "$mode" = bayes ] && args=(--bayes)
  [ "$mode" = bayes-standard ] && args=(--bayes --prior standard)
  local allowed=0
  [ "$mode" = bayes ] && allowed=1
  for j in "${jobs[@]:-default}"; do
    local -a jobArgs=()
    [ "$j" = default ] || jobArgs=(--jobs "$j")
    run "  $mode jobs $j" "$allowed" env LC_ALL=it_IT.UTF-8 "$exe" "${args[@]}" "${jobArgs[@]}" "$input" > "$tmp/out"
    local wall
    wall=$(cat "$tmp/wall")
    if [ -z "$first" ]; then
      first=$wall
      cat "$tmp/time"
    else
      echo "$(cat "$tmp/time"), speed-up $(LC_ALL=C awk -v a="$first" -v b="$wall" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
    fi
    if [ "$mode" != report ]; then
      local rows=$(($(wc -l < "$tmp/out") - 1))
      [ "$rows" -eq "$n" ] || { echo "  expected $n rows, got $rows" >&2; exit 1; }
    else
      echo "  report output: $(wc -c < "$tmp/out") bytes"
    fi
    rm -f "$tmp/out"
  done
}

for n in "${sizes[@]}"; do
  input=$tmp/cases_$n.csv
  generate "$n" "$input"
  at=""
  ((sample)) && at=" at n = $sample"
  echo "$n cases$at, $(wc -c < "$input") bytes"
  if ((bayes)); then
    measure bayes
    measure bayes-standard
    continue
  fi
  measure csv
  if ((estimates)); then
    measure estimates
  else
    measure report
  fi
done

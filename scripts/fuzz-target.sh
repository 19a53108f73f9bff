#!/usr/bin/env bash
# fuzz-target.sh FUZZER CORPUS SCRATCH CRASHES: one libFuzzer target for
# NALF_FUZZ_SECONDS seconds (300 unless set), a ctest entry of the fuzz build
# (fuzz/CMakeLists.txt). It starts from the committed corpus CORPUS and keeps
# what it finds in SCRATCH, emptied first and left for `scripts/fuzz.sh
# --merge`. A broken property or a sanitizer report stops it, saves the input
# under CRASHES and fails the test; its output then shows the report.
set -uo pipefail
fuzzer=$1 corpus=$2 scratch=$3 crashes=$4
seconds=${NALF_FUZZ_SECONDS:-300}
name=$(basename "$fuzzer")
rm -rf -- "$scratch"
mkdir -p "$scratch" "$crashes"
log=$crashes/$name.log
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$crashes/$name-" "$scratch" "$corpus" >"$log" 2>&1 || status=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
if [ "$status" -eq 0 ]; then
  echo "$name: ${runs:-?} executions in $seconds s, no property broken"
  exit 0
fi
echo "$name: FAILED after ${runs:-?} executions (exit $status); the log: $log"
grep -E 'property broken|ERROR: |SUMMARY|artifact_prefix|Test unit written' "$log" | head -20
exit 1

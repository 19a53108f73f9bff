#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (NALF_FUZZ) into build-fuzz/ and
# runs each for a bounded time.
#   bash scripts/fuzz.sh [SECONDS] [--merge] [TARGET...]
# SECONDS per target, 300 unless given. Each run starts from the committed
# corpus in fuzz/corpus/<target>/ and keeps what it finds in a scratch folder;
# --merge then adds the inputs that reach new code to the committed corpus.
# A broken property or a sanitizer report stops that target, saves the input
# under build-fuzz/crashes/ and fails the script. NALF_FUZZ_DIR names another
# build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
dir=${NALF_FUZZ_DIR:-build-fuzz}
seconds=300
merge=0
targets=()
for arg in "$@"; do
  case "$arg" in
    --merge) merge=1 ;;
    ''|*[!0-9]*) targets+=("$arg") ;;
    *) seconds=$arg ;;
  esac
done
if ((${#targets[@]} == 0)); then
  for corpus in fuzz/corpus/*/; do
    corpus=${corpus%/}
    targets+=("${corpus##*/}")
  done
fi

# Each target's scratch folder goes, however the script ends.
scratch=""
trap '[ -z "$scratch" ] || rm -rf -- "$scratch"' EXIT

if [ ! -f "$dir/build.ninja" ]; then
  cmake --preset fuzz -B "$dir" >/dev/null
fi
cmake --build "$dir" --target nalf_fuzzers -- --quiet

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/crashes"
passed=0
failed=0
for target in "${targets[@]}"; do
  scratch=$(mktemp -d)
  log="$dir/crashes/$target.log"
  status=0
  "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/$target-" \
    "$scratch" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ "$status" -eq 0 ]; then
    echo "$target: ${runs:-?} executions in ${seconds} s, no property broken"
    passed=$((passed + 1))
    if ((merge)); then
      "$dir/fuzz/$target" -merge=1 "fuzz/corpus/$target" "$scratch" >>"$log" 2>&1
    fi
  else
    echo "$target: FAILED after ${runs:-?} executions (exit $status); see $log"
    grep -E 'property broken|ERROR: |SUMMARY|artifact_prefix|Test unit written' "$log" | head -20 || true
    failed=$((failed + 1))
  fi
  rm -rf -- "$scratch"
  scratch=""
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))

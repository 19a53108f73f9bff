#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (NALF_FUZZ) into build-fuzz/ and
# runs each for a bounded time, each a ctest entry labelled fuzz
# (fuzz/CMakeLists.txt, scripts/fuzz-target.sh):
#   bash scripts/fuzz.sh [SECONDS] [--merge] [TARGET...]
# SECONDS per target, 300 unless given. Each run starts from the committed
# corpus in fuzz/corpus/<target>/ and keeps what it finds in a scratch folder
# (build-fuzz/fuzz/scratch/<target>/); --merge then adds the inputs that
# reach new code to the committed corpus. A broken property or a sanitizer
# report fails that target's test and saves the input under
# build-fuzz/crashes/. The test command runs the same through the workflow
# preset fuzz, ten seconds a target.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
dir=build-fuzz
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

if [ ! -f "$dir/build.ninja" ]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz -- --quiet

select=()
if ((${#targets[@]})); then
  select=(-R "^($(IFS='|'; echo "${targets[*]}"))\$")
fi
status=0
NALF_FUZZ_SECONDS=$seconds ctest --preset fuzz --timeout $((seconds + 600)) "${select[@]}" || status=$?
if ((merge)) && ((status == 0)); then
  for scratch in "$dir"/fuzz/scratch/*/; do
    scratch=${scratch%/}
    target=${scratch##*/}
    if ((${#targets[@]} == 0)) || [[ " ${targets[*]} " == *" $target "* ]]; then
      "$dir/fuzz/$target" -merge=1 "fuzz/corpus/$target" "$scratch" >>"$dir/crashes/$target.log" 2>&1
      echo "fuzz: merged $target's finds into fuzz/corpus/$target/"
    fi
  done
fi
exit "$status"

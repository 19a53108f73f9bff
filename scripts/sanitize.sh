#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC, NALF_SANITIZE) into build-asan/ and runs
# them through ctest. A sanitizer report ends its test with a failure; leaks
# inside the uninstrumented third-party libraries are suppressed by
# tests/robustness/lsan.supp. Extra arguments go to ctest (e.g. -R worksheet).
# NALF_ASAN_DIR names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${NALF_ASAN_DIR:-build-asan}

if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=g++ -DNALF_SANITIZE=ON >/dev/null
fi
cmake --build "$dir" -- --quiet
ctest --test-dir "$dir" --output-on-failure -j2 "$@"

#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC, NALF_SANITIZE) into build-asan/ and runs
# them through ctest. A sanitizer report ends its test with a failure; leaks
# inside the uninstrumented third-party libraries are suppressed by
# tests/robustness/lsan.supp. Extra arguments go to ctest (e.g. -R worksheet).
# Tests labelled simulation (millions of simulated studies and large
# quadrature grids: seconds of arithmetic, minutes under the sanitizers) are
# left to the plain run; the code they cover runs here in the quicker tests.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build-asan/build.ninja ]; then
  cmake --preset asan >/dev/null
fi
cmake --build --preset asan -- --quiet
ctest --preset asan -LE simulation "$@"

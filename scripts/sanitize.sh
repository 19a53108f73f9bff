#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC, NALF_SANITIZE) into build-asan/ and runs
# them through ctest. A sanitizer report ends its test with a failure; leaks
# inside the uninstrumented third-party libraries are suppressed by
# tests/robustness/lsan.supp. Extra arguments go to ctest (e.g. -R worksheet).
#
# Left out, as they would run no instrumented code that the other tests do
# not run already: the batch command's CSV read back by LibreOffice Calc
# (tst_batch_calc: minutes in Calc; the batch command's own code runs in its
# other tests and in the fuzz targets), and the real-window runs under the
# window manager, with scaling and on the accessibility bus (the windows' code
# runs in the offscreen window tests; these change what the X server, the
# window manager and D-Bus do). Kept: one real-window run of the worksheet
# (the program's start, compute, save and restart) and the printing run,
# the only one that prints through a real queue.
# Tests labelled simulation (millions of simulated studies and large
# quadrature grids: seconds of arithmetic, minutes under the sanitizers) are
# left to the plain run; the code they cover runs here in the quicker tests.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
if [ ! -f build-asan/build.ninja ]; then
  cmake --preset asan >/dev/null
fi
cmake --build --preset asan -- --quiet
ctest --preset asan -LE simulation \
  -E '^(tst_batch_calc|tst_e2e_(worksheet|printing)_openbox|tst_e2e_(scaling|accessibility)(_openbox)?)$' "$@"

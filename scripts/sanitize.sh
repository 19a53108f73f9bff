#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer (GCC, NALF_SANITIZE) into build-asan/ and runs
# them through ctest (the test preset asan). A sanitizer report ends its test
# with a failure; leaks inside the uninstrumented third-party libraries are
# suppressed by tests/robustness/lsan.supp. Extra arguments go to ctest (e.g.
# -R worksheet). The test command runs the same through the workflow preset
# asan.
# The preset leaves out two labels: no_sanitizers, the tests whose checking
# happens in another program and runs no instrumented code the other tests
# do not (LibreOffice Calc, the window manager, scaling, the accessibility
# bus: see tests/batch and tests/e2e), and simulation (millions of simulated
# studies and large quadrature grids: seconds of arithmetic, minutes under the
# sanitizers), left to the plain run; the code they cover runs here in the
# quicker tests.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
if [ ! -f build-asan/build.ninja ]; then
  cmake --preset asan >/dev/null
fi
cmake --build --preset asan
ctest --preset asan "$@"

#!/usr/bin/env bash
# Sets up and builds the program, then runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
ctest --preset default
# Then the same tests under AddressSanitizer and UBSan (build-asan/), and each
# fuzz target for a short while (build-fuzz/).
bash scripts/sanitize.sh
bash scripts/fuzz.sh "${NALF_FUZZ_SECONDS:-10}"
# Then the Debian package and the portable archive (build-release/, dist/),
# and the batch command built for Windows, run under Wine (build-windows/).
bash scripts/check-package.sh
bash scripts/windows.sh

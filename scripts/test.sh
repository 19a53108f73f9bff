#!/usr/bin/env bash
# Sets up and builds the program, then runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j2
# Then the same tests under AddressSanitizer and UBSan (build-asan/), and each
# fuzz target for a short while (build-fuzz/).
bash scripts/sanitize.sh
bash scripts/fuzz.sh "${NALF_FUZZ_SECONDS:-10}"
bash scripts/windows.sh

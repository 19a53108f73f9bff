#!/usr/bin/env bash
# Sets up and builds the program, then runs every test through ctest, one
# stage after another, each saying how long it took:
#   set-up and build  what the tests need installed, build/ built
#                     (scripts/setup.sh --test)
#   tests             ctest --preset default
#   sanitizers        the same tests under AddressSanitizer and UBSan in
#                     build-asan/ (workflow preset asan; scripts/sanitize.sh
#                     runs it with other ctest options)
#   fuzzing           each fuzz target for NALF_FUZZ_SECONDS (10 unless set)
#                     in build-fuzz/ (workflow preset fuzz; scripts/fuzz.sh
#                     runs it longer or merges the finds)
#   packages          the Debian package and the portable archive built into
#                     dist/ and checked (scripts/check-package.sh)
#   Windows           the Windows build, its packages and its checks under
#                     Wine (scripts/windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
started=$SECONDS
# stage NAME COMMAND...: runs a stage and says how long it took.
stage() {
  local name=$1 from=$SECONDS
  shift
  "$@"
  local took=$((SECONDS - from))
  echo "test: $name took $((took / 60)) min $((took % 60)) s (since the start: $(((SECONDS - started + 30) / 60)) min)"
}
if [ "${NALF_SKIP_WINDOWS_QT:-0}" != 1 ] && ! bash scripts/qt-mingw.sh --cached >/dev/null; then
  echo "test: Qt for MinGW is not built on this machine yet: the Windows stage builds it first, once" \
    "(35 to 40 minutes on two idle cores), so this run takes about 70 minutes instead of about 20"
fi
stage "set-up and build" bash scripts/setup.sh --test
stage "tests" ctest --preset default
stage "sanitizers" cmake --workflow --preset asan
export NALF_FUZZ_SECONDS=${NALF_FUZZ_SECONDS:-10}
stage "fuzzing" cmake --workflow --preset fuzz
stage "packages" bash scripts/check-package.sh
stage "Windows" bash scripts/windows.sh

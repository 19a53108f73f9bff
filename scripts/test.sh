#!/usr/bin/env bash
# Sets up and builds the program, then runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
# stage NAME COMMAND...: runs a stage and says how long it took.
stage() {
  local name=$1 from=$SECONDS
  shift
  "$@"
  echo "test: $name took $(((SECONDS - from + 30) / 60)) min (since the start: $(((SECONDS - started + 30) / 60)) min)"
}
if [ "${NALF_SKIP_WINDOWS_QT:-0}" != 1 ] && ! bash scripts/qt-mingw.sh --cached >/dev/null; then
  echo "test: Qt for MinGW is not built on this machine yet: the Windows stage builds it first, once" \
    "(35 to 40 minutes on two idle cores), so this run takes about 70 minutes instead of about 20"
fi
stage "set-up and build" bash scripts/setup.sh --test
stage "tests" ctest --preset default
# Then the same tests under AddressSanitizer and UBSan (build-asan/), and each
# fuzz target for a short while (build-fuzz/).
stage "sanitizers" bash scripts/sanitize.sh
stage "fuzzing" bash scripts/fuzz.sh "${NALF_FUZZ_SECONDS:-10}"
# Then the Debian package and the portable archive (build-release/, dist/),
# and the Windows build, its packages and its checks under Wine.
stage "packages" bash scripts/check-package.sh
stage "Windows" bash scripts/windows.sh

#!/usr/bin/env bash
# Builds a Release into build-release/ and writes the packages into dist/:
#   nalf-it_<version>_<arch>.deb          for apt install
#   NALF_it-<version>-linux-<arch>.tar.gz  to unpack and run from any folder
# Installs the packaging tools first if they are missing. NALF_RELEASE_DIR
# names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
bash scripts/setup.sh --package
dir=${NALF_RELEASE_DIR:-build-release}

# Debian's hardening flags (stack protector, fortified calls, read-only
# relocations, immediate binding), none of which touches floating-point
# evaluation; -O2 as in the tested build (RelWithDebInfo). The packages get
# the binaries stripped. Given as cache settings on every configure, so an
# existing build folder gets them too (CXXFLAGS and LDFLAGS in the
# environment count only when the folder is first configured).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake --preset release -B "$dir" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
# Ninja says "no work to do" even when quiet.
cmake --build "$dir" -- --quiet | { grep -vx 'ninja: no work to do\.' || true; }

# CPack stages its work beside the packages: let it write into the build
# folder and take the packages from there.
out="$dir/cpack"
rm -rf "$out"
if ! cpack --config "$dir/CPackConfig.cmake" -B "$out" >"$dir/cpack.log" 2>&1; then
  cat "$dir/cpack.log" >&2
  exit 1
fi
mkdir -p dist
rm -f dist/nalf-it_*.deb dist/NALF_it-*.tar.gz
for package in "$out"/*.deb "$out"/*.tar.gz; do
  mv "$package" dist/
  echo "dist/${package##*/}"
done

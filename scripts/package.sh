#!/usr/bin/env bash
# Builds a Release into build-release/ and writes the packages into dist/:
#   nalf-it_<version>_<arch>.deb          for apt install
#   NALF_it-<version>-linux-<arch>.tar.gz  to unpack and run from any folder
# Installs the packaging tools first if they are missing. NALF_RELEASE_DIR
# names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --package
dir=${NALF_RELEASE_DIR:-build-release}

if [ ! -f "$dir/build.ninja" ]; then
  # Debian's hardening flags (stack protector, fortified calls, read-only
  # relocations, immediate binding), none of which touches floating-point
  # evaluation; -O2 as in the tested build (RelWithDebInfo). The packages
  # get the binaries stripped.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake --preset release -B "$dir" >/dev/null
fi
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

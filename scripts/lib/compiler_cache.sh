# shellcheck shell=bash
# Sourced by the scripts that build: every build folder they configure
# compiles through ccache, whose cache lives outside the tree, beside the Qt
# for MinGW (${NALF_CACHE_DIR:-~/.cache/nalf_it}/ccache), so that the next
# run, in this clone or a fresh one, recompiles only what changed. The paths
# below the project's root are hashed as relative ones, so a clone elsewhere
# finds the same entries. NALF_NO_COMPILER_CACHE=1 builds without it (a
# folder configured with it keeps it: remove the folder).
# shellcheck source=install.sh
. "$(dirname "${BASH_SOURCE[0]}")/install.sh"
if [ "${NALF_NO_COMPILER_CACHE:-0}" != 1 ]; then
  nalf_install ccache
  export CCACHE_DIR="${NALF_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/nalf_it}/ccache"
  CCACHE_BASEDIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  export CCACHE_BASEDIR CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=4G
  # CMake reads these when it first configures a build folder.
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

#!/usr/bin/env bash
# Builds the packages (scripts/package.sh: the Debian package and the
# portable archive into dist/) and checks them as a user would meet them, by
# the test preset package: lintian, desktop-file-validate, appstreamcli, apt's
# resolver, and the programs computing; NALF_it as installed in /usr/bin (a
# private mount namespace), run by root and by an unprivileged user, keeping
# its figures in the user's data folder and adding nothing to /usr/bin; the
# portable archive, unpacked into a folder with a space, keeping them beside
# itself. The windows are driven on a private X server along the road of the
# end-to-end tests' driver (nalf_e2e_drive: figures, "Calcola", the results
# saved, "Esci", then the figures restored at the next start), which the
# Windows checks take too. The checks are ctest entries of build-release/
# (tests/package/); the Linux build in build/ gives the driver and the batch
# command the package's must agree with. Needs what
# `bash scripts/setup.sh --test` installs.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/compiler_cache.sh
. scripts/lib/compiler_cache.sh
# The test preset package runs in the release preset's folder.
NALF_RELEASE_DIR=build-release bash scripts/package.sh
[ -f build/build.ninja ] || cmake --preset default >/dev/null
ctest --preset package

#!/bin/sh
# full_disk.sh SAVE_PROBE: the save routine on a full disk, under Wine: a
# 256 KiB tmpfs in a private mount namespace holds a data file, and a save
# that cannot fit must fail with "disk full" (101), keep the old bytes and
# leave no temporary file. Wine's server for the session's prefix does not
# see the mount, so the probe runs in a copy of the prefix with a server of
# its own inside the namespace. Needs root (exit status 77: skipped).
set -eu
[ "$(id -u)" -eq 0 ] || { echo "a full disk needs root (a tmpfs in a private mount namespace)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -a "$NALF_WINE_DIR/prefix" "$dir/prefix"
mkdir "$dir/full"
outcome=$(NALF_WINEPREFIX="$dir/prefix" unshare -m --propagation private sh -c '
  mount -t tmpfs -o size=256k tmpfs "$1" && printf "old figures" >"$1/data.txt" &&
  "$2/wine-run.sh" "$3" --fill "Z:$1/data.txt"; status=$?
  WINEPREFIX=$NALF_WINEPREFIX wineserver -k 2>/dev/null; exit $status' \
  sh "$dir/full" "$here" "$1" 2>&1 | tr -d '\r') || true
want="code 101, old bytes kept, temporaries 0"
echo "$outcome"
[ "$outcome" = "$want" ] || { echo "want: $want"; exit 1; }

#!/usr/bin/env bash
# The package checks' private X server, a CTest fixture:
#   display.sh start DIR   Xvfb (scripts/lib/xvfb.sh), its display in
#                          DIR/display.name, its process id in DIR/xvfb.pid
#   display.sh stop DIR    ends it
# The server writes to no output of the fixture's, so that ctest does not
# wait on it.
set -euo pipefail
action=$1 dir=$2
stop() {
  if [ -s "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  fi
  rm -f "$dir/xvfb.pid" "$dir/display.name"
}
case $action in
  start)
    mkdir -p "$dir"
    stop
    # shellcheck source=../../scripts/lib/xvfb.sh
    . "$(dirname "$0")/../../scripts/lib/xvfb.sh"
    nalf_start_xvfb "$dir" </dev/null >/dev/null
    [ "$display" != : ] || { echo "Xvfb did not start" >&2; exit 1; }
    echo "$xvfb_pid" >"$dir/xvfb.pid"
    echo "$display" >"$dir/display.name"
    ;;
  stop) stop ;;
  *) echo "usage: $0 start DIR | stop DIR" >&2; exit 2 ;;
esac

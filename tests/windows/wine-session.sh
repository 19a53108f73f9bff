#!/bin/sh
# The Windows tests' Wine session, a CTest fixture:
#   wine-session.sh start DIR [display]   a new prefix in DIR/prefix and its
#                                         server, which stays up until stop (so
#                                         that no test meets one shutting down);
#                                         with "display", first a private X
#                                         server (Xvfb) whose display goes to
#                                         DIR/display, for the window program
#   wine-session.sh stop DIR              ends both
# Every daemon writes to files, never to the fixture's output, so that ctest
# does not wait on it.
set -eu
action=$1 dir=$2
export NALF_WINE_DIR="$dir" WINEPREFIX="$dir/prefix" WINEARCH=win64 WINEDEBUG=-all
here=$(dirname "$0")
stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -s "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  fi
  rm -f "$dir/xvfb.pid" "$dir/display"
}
case $action in
  stop)
    [ -d "$dir" ] && stop
    exit 0
    ;;
  start) ;;
  *) echo "usage: $0 start DIR [display] | stop DIR" >&2; exit 2 ;;
esac
[ -d "$dir" ] && stop
rm -rf "$dir"
mkdir -p "$dir"
if [ "${3:-}" = display ]; then
  Xvfb -displayfd 3 -nolisten tcp -noreset -dpi 96 -screen 0 1280x1024x24 \
    3>"$dir/display.number" </dev/null >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 150); do
    [ -s "$dir/display.number" ] && break
    sleep 0.1
  done
  [ -s "$dir/display.number" ] || { cat "$dir/xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
  echo ":$(head -n1 "$dir/display.number")" >"$dir/display"
fi
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >"$dir/wineserver.log" 2>&1
if ! "$here/wine-run.sh" wineboot -i </dev/null >"$dir/wineboot.log" 2>&1; then
  cat "$dir/wineboot.log"
  echo "cannot set up a Wine prefix in $WINEPREFIX" >&2
  exit 1
fi

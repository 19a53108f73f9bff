#!/bin/sh
# wine-run.sh PROGRAM [ARGS...]: runs a Windows program under Wine in the
# Windows tests' own prefix, which the fixture wine-session.sh sets up. The
# cross builds' CMAKE_CROSSCOMPILING_EMULATOR, so ctest starts every Windows
# test program through it; NALF_WINE_DIR (set by the tests) is the session's
# folder: prefix/, and display, the private X server's display when the
# session has one.
: "${NALF_WINE_DIR:?the Windows tests run through ctest (NALF_WINE_DIR unset)}"
export WINEPREFIX="${NALF_WINEPREFIX:-$NALF_WINE_DIR/prefix}" WINEARCH=win64 WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
if [ -s "$NALF_WINE_DIR/display" ]; then
  DISPLAY=$(cat "$NALF_WINE_DIR/display")
  export DISPLAY
else
  unset DISPLAY
fi
exec wine "$@"

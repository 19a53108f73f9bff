# shellcheck shell=bash
# What the Windows program's checks share (sourced by program.sh and
# installers.sh): the session's display and prefix, a scratch folder removed
# at exit, and the road a user takes through the program.
# NALF_WINEPREFIX, when set, is a prefix of the check's own instead of the
# session's (wine-run.sh reads it too).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_run=$here/wine-run.sh
display=$(cat "$NALF_WINE_DIR/display")
export WINEPREFIX=${NALF_WINEPREFIX:-$NALF_WINE_DIR/prefix} WINEDEBUG=-all
zip=$NALF_PACKAGES/NALF_it-$NALF_VERSION-windows-x86_64.zip
setup=$NALF_PACKAGES/NALF_it-$NALF_VERSION-setup.exe
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "$*"; exit 1; }
# The regional settings' decimal separator, as Control Panel sets it.
separator() {
  local mark=.
  [ "$1" = comma ] && mark=,
  "$wine_run" reg add 'HKCU\Control Panel\International' /v sDecimal /d "$mark" /f >/dev/null 2>&1
}
local_app_data() { winepath -u "$("$wine_run" cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')"; }
# road NAME SEP DATA EXE: the driver's road with the Windows program EXE, its
# figures in DATA, its reports compared with the Linux program's under SEP.
road() {
  separator "$2"
  "$NALF_DRIVE" "$display" --out "$tmp/$1" --data "$3" --expect "$NALF_REPORTS/$2" --path-prefix Z: \
    --name "$1" -- "$wine_run" "$4"
}

#!/usr/bin/env bash
# NALF_it Analisi in the Windows packages, and its road under Wine:
#   - the zip holds NALF_it-analisi.exe and its shortcut icon, and the program
#     imports only the DLLs NALF_it.exe imports (Windows' own);
#   - the MSI has its Start-menu shortcut with its own icon;
#   - the setup (/S /CurrentUser, in a fresh prefix) and the MSI (/qn) each
#     install it with a Start-menu entry "NALF_it Analisi", gone when the
#     program is removed;
#   - the portable program, on a private X server, takes the planning tab's
#     figures from the keyboard, computes, ends with Ctrl+Q and keeps the
#     inputs beside itself: the same bytes as the Linux program's for the
#     same keys under a comma separator.
# Usage: analysis_program.sh PACKAGES VERSION LINUX_PROGRAM
# (PACKAGES: the folder with the zip, the setup and the MSI; LINUX_PROGRAM:
# the Linux build's NALF_it-analisi). The exit status is the verdict.
set -euo pipefail
[ -n "${NALF_DEBUG:-}" ] && set -x
packages=$1 version=$2 linux=$3
zip=$packages/NALF_it-$version-windows-x86_64.zip
setup=$packages/NALF_it-$version-setup.exe
msi=$packages/NALF_it-$version-x64.msi
tmp=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  WINEPREFIX=$tmp/prefix wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
export WINEDEBUG=-all WINEPREFIX=$tmp/prefix

listing=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||')
for f in bin/NALF_it-analisi.exe bin/NALF_it-analisi.ico; do
  grep -qx "$f" <<<"$listing" || fail "the zip lacks $f"
done
unzip -q "$zip" -d "$tmp/portable"
bin=$(echo "$tmp"/portable/*/bin)
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u; }
extra=$(comm -23 <(imports "$bin/NALF_it-analisi.exe") <(imports "$bin/NALF_it.exe"))
[ -z "$extra" ] || fail "NALF_it-analisi.exe imports DLLs NALF_it.exe does not: $extra"
echo "ok    the zip: NALF_it-analisi.exe and its icon, Windows' own DLLs only"

shortcut=$(msiinfo export "$msi" Shortcut | grep '^AnalysisShortcut')
grep -q 'NALF_it Analisi' <<<"$shortcut" && grep -q 'bin\\NALF_it-analisi.exe' <<<"$shortcut" &&
  grep -q 'NALF_it_analisi.ico' <<<"$shortcut" || fail "the MSI's shortcut: $shortcut"
echo "ok    the MSI: a Start-menu shortcut to NALF_it-analisi.exe with its icon"

# A private X server for the programs' windows.
exec 3< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 1366x768x24 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb <&3
read -r number <&3
export DISPLAY=:$number
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\International' /v sDecimal /d , /f >/dev/null 2>&1

wine "$setup" /S /CurrentUser >/dev/null 2>&1
lnk=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it/NALF_it Analisi.lnk' | head -1)
[ -n "$lnk" ] || fail "the setup made no Start-menu entry NALF_it Analisi"
installed=$(find "$WINEPREFIX/drive_c" -path '*/Programs/NALF_it/bin/NALF_it-analisi.exe' | head -1)
[ -n "$installed" ] || fail "the setup did not install NALF_it-analisi.exe"
wine "$(dirname "$(dirname "$installed")")/Uninstall.exe" /S /CurrentUser >/dev/null 2>&1
for _ in $(seq 1 30); do [ -e "$lnk" ] || break; sleep 1; done
[ ! -e "$lnk" ] || fail "the uninstaller left the Start-menu entry NALF_it Analisi"
echo "ok    the setup: NALF_it Analisi installed with its Start-menu entry, removed by the uninstaller"

# The MSI, per machine: the shortcut in the all-users Start menu, gone with
# the product.
wine msiexec /i "$(winepath -w "$msi")" /qn >/dev/null 2>&1
lnk=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it/NALF_it Analisi.lnk' | head -1)
[ -n "$lnk" ] || fail "the MSI made no Start-menu entry NALF_it Analisi"
wine msiexec /x "$(winepath -w "$msi")" /qn >/dev/null 2>&1
[ ! -e "$lnk" ] || fail "removing the MSI left the Start-menu entry NALF_it Analisi"
echo "ok    the MSI: NALF_it Analisi's Start-menu entry installed and removed"

# road NAME COMMAND...: the planning tab's figures typed, Enter, Ctrl+Q.
road() {
  local name=$1 pid wid=
  shift
  "$@" >"$tmp/$name.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 60); do
    wid=$(xdotool search --name '^NALF_it Analisi$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 1
  done
  [ -n "$wid" ] || fail "$name: no window"
  sleep 1
  xdotool windowfocus --sync "$wid"
  for keys in alt+n "alt+x ctrl+a" "type -1.5" "alt+u ctrl+a" "type 33" Return; do
    case $keys in
      type*) xdotool type --delay 40 -- "${keys#type }" ;;
      *) xdotool key --delay 60 $keys ;;
    esac
    sleep 0.3
  done
  sleep 2
  xdotool key ctrl+q
  for _ in $(seq 1 30); do kill -0 $pid 2>/dev/null || break; sleep 1; done
  ! kill -0 $pid 2>/dev/null || fail "$name: still running after Ctrl+Q"
}
mkdir -p "$tmp/linux/home/runtime" && chmod 700 "$tmp/linux/home/runtime"
cp "$linux" "$tmp/linux/NALF_it-analisi"
road linux env -i PATH=/usr/bin:/bin HOME="$tmp/linux/home" XDG_RUNTIME_DIR="$tmp/linux/home/runtime" \
  DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb LC_ALL=it_IT.UTF-8 "$tmp/linux/NALF_it-analisi"
road windows wine "$bin/NALF_it-analisi.exe"
[ -f "$bin/nalf_it-analisi.txt" ] || fail "the portable program kept no inputs beside itself"
grep -qx 'effetto_x=-1.5' "$bin/nalf_it-analisi.txt" && grep -qx 'n=33' "$bin/nalf_it-analisi.txt" ||
  fail "the kept inputs lack the typed figures: $(cat "$bin/nalf_it-analisi.txt")"
cmp "$tmp/linux/nalf_it-analisi.txt" "$bin/nalf_it-analisi.txt" ||
  fail "the Windows program's kept inputs differ from the Linux program's: $(diff "$tmp/linux/nalf_it-analisi.txt" "$bin/nalf_it-analisi.txt")"
echo "ok    the portable program under Wine: the inputs kept beside it, the Linux program's bytes"

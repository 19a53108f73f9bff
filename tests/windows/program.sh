#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine on the session's private
# X server, driven along the end-to-end driver's road (nalf_e2e_drive: the
# eight figures, "Calcola", the results saved, "Esci"; the next start
# restoring the control figures, two scores typed, the results saved):
#   program.sh linux-reports    the Linux program's reports on that road,
#                               under a point and a comma: the references
#   program.sh zip              the zip holds the two programs and the
#                               licences, no DLL, no installer's mark; the
#                               programs import only Windows' own DLLs
#   program.sh portable SEP     the zip unpacked into a folder with a space,
#                               the road with the decimal separator SEP
#                               ("point" or "comma"): its figures beside the
#                               program, its reports the Linux program's
# (The installed program: installers.sh.)
# The tests (tests/windows/CMakeLists.txt) set NALF_WINE_DIR, NALF_DRIVE (the
# driver), NALF_LINUX_PROGRAM, NALF_PACKAGES (the folder with the zip),
# NALF_VERSION and NALF_REPORTS (the references' folder);
# NALF_E2E_SCREENS, where set, receives the checked pictures of the first
# start. The exit status is the verdict.
set -euo pipefail
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

case $1 in
  linux-reports)
    for sep in point comma; do
      locale=C.UTF-8
      [ "$sep" = comma ] && locale=it_IT.UTF-8
      mkdir -p "$tmp/$sep/home/runtime"
      chmod 700 "$tmp/$sep/home/runtime"
      cp "$NALF_LINUX_PROGRAM" "$tmp/$sep/NALF_it"
      rm -rf "${NALF_REPORTS:?}/$sep"
      "$NALF_DRIVE" "$display" --out "$NALF_REPORTS/$sep" --data "$tmp/$sep/nalf_it.txt" --name "linux-$sep" -- \
        env -i PATH=/usr/bin:/bin HOME="$tmp/$sep/home" XDG_RUNTIME_DIR="$tmp/$sep/home/runtime" \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb LC_ALL=$locale "$tmp/$sep/NALF_it"
    done
    ;;

  zip)
    listing=$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | grep -v '/$' | sort)
    ! grep -qx 'bin/NALF_it.installed' <<<"$listing" || fail "the installer's mark is in the zip"
    ! grep -qi '\.dll$' <<<"$listing" || fail "DLLs in the zip: $(echo "$listing" | grep -i '\.dll$')"
    for f in bin/NALF_it.exe bin/nalf_it-batch.exe LICENSE RELINKING.txt licenses/LGPL-3.txt licenses/GPL-3.txt \
      licenses/Qt-copyright.txt licenses/MinGW-w64-copyright.txt licenses/GCC-runtime-copyright.txt; do
      grep -qx "$f" <<<"$listing" || fail "the zip lacks $f"
    done
    unzip -q "$zip" -d "$tmp"
    dlls=$(for f in "$tmp"/*/bin/*.exe; do x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/.*DLL Name: //p'; done |
      tr 'A-Z' 'a-z' | sed 's/\.dll$//' | sort -u)
    echo "the programs import: $(echo $dlls)"
    bad=$(echo "$dlls" | grep -vxE 'kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|winspool\.drv|imm32|winmm|ws2_32|uxtheme|dwmapi|shcore|version|setupapi|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|netapi32|userenv|wtsapi32|msvcrt|authz|mpr|comctl32|crypt32|bcrypt|ntdll|shlwapi|api-ms-win-.*' || true)
    [ -z "$bad" ] || fail "the programs import DLLs that are not Windows' own: $bad"
    ;;

  portable)
    sep=$2
    portable="$tmp/cartella portatile"
    mkdir -p "$portable"
    unzip -q "$zip" -d "$portable"
    exe=$portable/NALF_it-$NALF_VERSION-windows-x86_64/bin/NALF_it.exe
    user_data=$(local_app_data)/NALF_it/nalf_it.txt
    before=$(cat "$user_data" 2>/dev/null || true)
    road "portable-$sep" "$sep" "$(dirname "$exe")/nalf_it.txt" "$exe"
    [ "$(cat "$user_data" 2>/dev/null || true)" = "$before" ] || fail "the portable program wrote $user_data"
    ;;

  *)
    echo "usage: $0 linux-reports | zip | portable SEP" >&2
    exit 2
    ;;
esac

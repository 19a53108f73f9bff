# shellcheck shell=bash disable=SC2154,SC2034 # shares variables with windows.sh both ways
# Sourced by scripts/windows.sh once it has built the Windows packages and
# checked the setup and the zip: the MSI package, and the setup's two modes
# and upgrades, each under Wine in a fresh prefix.
#   dist/NALF_it-<version>-x64.msi  made here by CPack (External generator,
#                                   wixl) from the build the setup comes from
# Then, each in a prefix of its own (a copy of one booted once):
#   - the MSI installed with msiexec /i /qn: every file of the zip in Program
#     Files plus the marker, a Start-menu entry, one uninstall entry with the
#     name, publisher, version and icon; the program driven as the setup's is
#     (figures typed, "Calcola", the report saved and compared byte for byte
#     with the Linux program's, its figures in %LOCALAPPDATA%); msiexec /x /qn
#     leaving no program file, no entry, and the user's data file;
#   - an MSI of the same binaries with a lower version, installed, then this
#     one over it: one entry, this version, the data file as it was; the
#     older package refused afterwards;
#   - the setup with /S /AllUsers (Program Files, HKLM, nothing under HKCU)
#     and with /S /CurrentUser (%LOCALAPPDATA%\Programs, HKCU, nothing under
#     HKLM), each run, then removed by the command in its uninstall entry;
#   - the setup's upgrade from the lower version in each mode: one entry, the
#     data file as it was;
#   - the setup's pages in Italian on an Italian system and in English
#     otherwise; its first page offering the two modes, the current-user
#     mode chosen there by keyboard installing into the user's folder.
# Uses from windows.sh: root, version, tmp, display, screens, figures,
# check, road, installed_road and separator (with the globals
# installed_road reads: user_data, program_files, exe_installed).

nalf_install wixl msitools

# The build the setup is made from: the MSI carries its files.
setup_build=build-windows-qt
# The same binaries packaged again under a lower version, for the upgrades.
old_version=0.0.1
installers_started=$SECONDS
msi=$root/dist/NALF_it-$version-x64.msi
# Windows Installer's versions have three numbers.
msi_version=$(echo "$version" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 }')
old_msi=$tmp/old/NALF_it-$old_version-x64.msi
old_setup=$tmp/old/NALF_it-$old_version-setup.exe
rm -f "$root"/dist/NALF_it-*-x64.msi
rm -rf "$setup_build/cpack-msi" "$tmp/old"
if ! cpack --config "$setup_build/CPackConfig.cmake" -G External -B "$setup_build/cpack-msi" \
  >"$setup_build/cpack-msi.log" 2>&1 ||
  ! cpack --config "$setup_build/CPackConfig.cmake" -G "NSIS;External" -B "$tmp/old" \
    -D CPACK_PACKAGE_VERSION=$old_version >"$tmp/old.log" 2>&1; then
  cat "$setup_build/cpack-msi.log" "$tmp/old.log" 2>/dev/null >&2
  exit 1
fi
mv "$setup_build/cpack-msi/NALF_it-$version-x64.msi" "$msi"
mv "$tmp/old/NALF_it-$version-setup.exe" "$old_setup"
stat -c "%n %s" "$msi" | awk '{printf "windows: %s %.1f MB\n", $1, $2 / 1048576}'

setup=$root/dist/NALF_it-$version-setup.exe
uninstall_path='Software\Microsoft\Windows\CurrentVersion\Uninstall'
main_prefix=$WINEPREFIX
pristine=$tmp/wine-pristine
WINEPREFIX=$pristine wineboot -i >"$tmp/pristine.log" 2>&1 || { cat "$tmp/pristine.log" >&2; exit 1; }
# The font faces windows.sh's prefix substitutes, the same here.
wine reg export 'HKCU\Software\Wine\Fonts\Replacements' "$tmp/faces.reg" /y >/dev/null 2>&1 &&
  WINEPREFIX=$pristine wine reg import "$tmp/faces.reg" >/dev/null 2>&1
WINEPREFIX=$pristine wineserver -w

# fresh_prefix NAME: a prefix of its own, on a server of its own that ends
# when its last program does (wineserver -w then waits for that).
fresh_prefix() {
  wineserver -k 2>/dev/null || true
  wineserver -w
  export WINEPREFIX=$tmp/wine-$1
  rm -rf "$WINEPREFIX"
  cp -a "$pristine" "$WINEPREFIX"
  local_app_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
  user_data=$local_app_data/NALF_it/nalf_it.txt
}
wait_prefix() { wineserver -w; }

# entries HIVE: the uninstall entries named NALF_it under HIVE, one
# "key|version|publisher|icon" a line.
entries() {
  wine reg query "$1\\$uninstall_path" /s 2>/dev/null | tr -d '\r' | awk -F '    ' '
    /^HKEY_/ { if (name == "NALF_it") print key "|" v "|" p "|" icon; key = $0; name = v = p = icon = ""; next }
    $2 == "DisplayName" { name = $4 }
    $2 == "DisplayVersion" { v = $4 }
    $2 == "Publisher" { p = $4 }
    $2 == "DisplayIcon" { icon = $4 }
    END { if (name == "NALF_it") print key "|" v "|" p "|" icon }'
}
# one_entry HIVE VERSION: exactly one entry in HIVE, of VERSION, with the
# publisher; none in the other hive.
one_entry() {
  local hive=$1 other=HKCU list
  [ "$hive" = HKCU ] && other=HKLM
  list=$(entries "$hive")
  if [ "$(echo "$list" | grep -c .)" != 1 ]; then
    echo "windows:   uninstall entries under $hive: ${list:-none}"
    return 1
  fi
  case $list in
    *"|$2|The NALF_it developers|"*) ;;
    *) echo "windows:   the uninstall entry: $list (wanted version $2)"; return 1 ;;
  esac
  [ -z "$(entries "$other")" ] || { echo "windows:   an uninstall entry under $other too: $(entries "$other")"; return 1; }
}
# same_files FOLDER: FOLDER holds the zip's files and the marker, no more.
same_files() {
  local want have
  want=$( (unzip -Z1 "$root/dist/NALF_it-$version-windows-x86_64.zip" | sed 's|^[^/]*/||' | grep -v '/$'
    echo bin/NALF_it.installed) | sort)
  have=$(cd "$1" && find . -type f ! -name Uninstall.exe | sed 's|^\./||' | sort)
  [ "$want" = "$have" ] ||
    { echo "windows:   $1 differs from the zip and the marker:"; diff <(echo "$want") <(echo "$have") | sed 's/^/windows:     /'; return 1; }
}
# start_menu_entry: a Start-menu shortcut NALF_it\NALF_it.lnk in the user's
# or all users' menu; prints where.
start_menu_entry() {
  find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it/NALF_it.lnk' | grep . ||
    { echo "windows:   no Start-menu entry NALF_it"; return 1; }
}
# gone FOLDER: after a removal: no program file, Start-menu entry or
# uninstall entry left, the user's data file kept.
gone() {
  local left
  left=$( [ ! -e "$1" ] || find "$1"; find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it*')
  [ -z "$left" ] || { echo "windows:   left after removing: $left"; return 1; }
  [ -z "$(entries HKLM)$(entries HKCU)" ] || { echo "windows:   an uninstall entry stays: $(entries HKLM)$(entries HKCU)"; return 1; }
  [ -f "$user_data" ] || { echo "windows:   the removal took the user's data file"; return 1; }
}
# some_figures: a data file as the program leaves it, before an upgrade.
some_figures() {
  mkdir -p "$(dirname "$user_data")"
  printf '100 15 50 10 0.6 20 71 56 \n' >"$user_data"
  cp "$user_data" "$tmp/figures-before"
}
figures_kept() { cmp -s "$tmp/figures-before" "$user_data" || { echo "windows:   the upgrade changed $user_data"; return 1; }; }
# msiexec ARGS... PACKAGE: waits for the installation to end.
run_msiexec() {
  local package=$1
  shift
  wine msiexec "$@" "$(winepath -w "$package")" /qn >"$tmp/msiexec.log" 2>&1 || { cat "$tmp/msiexec.log"; return 1; }
  wait_prefix
}
run_setup() {
  wine "$@" >"$tmp/setup.log" 2>&1 || { echo "windows:   $* failed: $(cat "$tmp/setup.log")"; return 1; }
  wait_prefix
}
# uninstall_by_entry HIVE: runs the quiet uninstall command the entry gives
# ("<uninstaller>" <switches>).
uninstall_by_entry() {
  local command program switches
  command=$(wine reg query "$1\\$uninstall_path\\NALF_it" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_SZ    //p')
  program=$(echo "$command" | sed -n 's/^"\([^"]*\)".*/\1/p')
  switches=${command#\""$program"\"}
  [ -n "$program" ] || { echo "windows:   no QuietUninstallString under $1: $command"; return 1; }
  # shellcheck disable=SC2086 # the switches are words
  wine "$program" $switches >"$tmp/uninstall.log" 2>&1 || { cat "$tmp/uninstall.log"; return 1; }
  wait_prefix
}

# --- The MSI ----------------------------------------------------------------------
# all_users_folder: the program folder of a per-machine install.
all_users_folder() {
  program_files=$WINEPREFIX/drive_c/Program\ Files/NALF_it
  exe_installed='C:\Program Files\NALF_it\bin\NALF_it.exe'
}
fresh_prefix msi
all_users_folder
msi_installed() {
  run_msiexec "$msi" /i || return 1
  same_files "$program_files" && start_menu_entry >/dev/null && one_entry HKLM "$msi_version" || return 1
  # Windows Installer keeps the icon the list of installed programs shows.
  wine reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null | grep -q 'ProductIcon.*NALF_it\.ico' ||
    { echo "windows:   no product icon registered"; return 1; }
}
check "msiexec /i /qn installs the zip's files and the marker in Program Files, a Start-menu entry, one entry with icon" \
  msi_installed
check "the program the MSI installed computes, saves its report (Linux's) and keeps its figures in %LOCALAPPDATA%" \
  installed_road . msi
msi_removed() { run_msiexec "$msi" /x && gone "$program_files"; }
check "msiexec /x /qn removes the program and its entries, leaving the user's data file" msi_removed

fresh_prefix msi-upgrade
all_users_folder
msi_upgrade() {
  run_msiexec "$old_msi" /i && one_entry HKLM "$old_version" || return 1
  some_figures
  run_msiexec "$msi" /i && one_entry HKLM "$msi_version" && same_files "$program_files" && figures_kept || return 1
  # An older package over a newer one is refused and changes nothing.
  if wine msiexec /i "$(winepath -w "$old_msi")" /qn >/dev/null 2>&1; then
    echo "windows:   the older MSI installed over the newer one"
    return 1
  fi
  wait_prefix
  one_entry HKLM "$msi_version" && run_msiexec "$msi" /x && gone "$program_files"
}
check "an MSI of a lower version, then this one: one entry, this version, the figures kept; the older one refused" \
  msi_upgrade

# --- The setup in each mode ---------------------------------------------------------
# setup_mode MODE HIVE FOLDER: installed with /S /MODE into FOLDER, entry in
# HIVE only.
setup_mode() {
  run_setup "$setup" /S "/$1" || return 1
  [ -f "$3/Uninstall.exe" ] || { echo "windows:   no uninstaller in $3"; return 1; }
  same_files "$3" && one_entry "$2" "$version" || return 1
  # The list of installed programs shows the program's own icon.
  case $(entries "$2") in
    *"|$(winepath -w "$3/bin/NALF_it.exe"),0") ;;
    *) echo "windows:   the entry's icon: $(entries "$2")"; return 1 ;;
  esac
  local menu
  menu=$(start_menu_entry) || return 1
  case $1 in
    AllUsers) [[ $menu == */ProgramData/* ]] || { echo "windows:   Start-menu entry not all users': $menu"; return 1; } ;;
    CurrentUser) [[ $menu == */users/*/AppData/Roaming/* ]] || { echo "windows:   Start-menu entry not the user's: $menu"; return 1; } ;;
  esac
}
fresh_prefix setup-all-users
all_users_folder
check "the setup with /S /AllUsers: Program Files, the entry under HKLM, the all-users Start menu" \
  setup_mode AllUsers HKLM "$program_files"
check "the program it installed computes, saves its report (Linux's) and keeps its figures in %LOCALAPPDATA%" \
  installed_road . all-users
setup_removed() { uninstall_by_entry "$1" && gone "$program_files"; }
check "its uninstall entry's command removes it, leaving the user's data file" setup_removed HKLM

fresh_prefix setup-current-user
program_files=$local_app_data/Programs/NALF_it
exe_installed=$(winepath -w "$program_files/bin/NALF_it.exe")
check "the setup with /S /CurrentUser: %LOCALAPPDATA%\\Programs, the entry under HKCU and nothing under HKLM, the user's Start menu" \
  setup_mode CurrentUser HKCU "$program_files"
check "the program it installed computes, saves its report (Linux's) and keeps its figures in %LOCALAPPDATA%, comma" \
  installed_road , current-user
separator .
check "its uninstall entry's command removes it, leaving the user's data file" setup_removed HKCU

# setup_upgrade MODE HIVE FOLDER: the lower version, then this one, in MODE.
setup_upgrade() {
  run_setup "$old_setup" /S "/$1" && one_entry "$2" "$old_version" || return 1
  some_figures
  run_setup "$setup" /S "/$1" && one_entry "$2" "$version" && same_files "$3" && figures_kept || return 1
  uninstall_by_entry "$2" && gone "$3"
}
fresh_prefix setup-upgrade
check "the setup over a lower version, all users: one entry, this version, the figures kept" \
  setup_upgrade AllUsers HKLM "$WINEPREFIX/drive_c/Program Files/NALF_it"
check "the same for the current user" setup_upgrade CurrentUser HKCU "$local_app_data/Programs/NALF_it"

# --- The setup's pages -------------------------------------------------------------
# setup_start LANG: starts the setup without switches in LANG on the display
# and sets setup_pid, and setup_window once its window shows.
setup_start() {
  DISPLAY=$display LANG=$1 LC_ALL=$1 wine "$setup" >"$tmp/setup-pages.log" 2>&1 &
  setup_pid=$!
  setup_window=
  for _ in $(seq 120); do
    setup_window=$(DISPLAY=$display xdotool search --onlyvisible --name 'NALF_it' 2>/dev/null | head -n1)
    [ -n "$setup_window" ] && return 0
    sleep 0.25
  done
  echo "windows:   the setup showed no window"
  return 1
}
setup_stop() {
  kill "$setup_pid" 2>/dev/null
  wait "$setup_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  wait_prefix
}
# setup_pages LANG TITLE: the setup's window in LANG is titled TITLE.
setup_pages() {
  local title status=0
  if setup_start "$1"; then
    title=$(DISPLAY=$display xdotool getwindowname "$setup_window" | sed 's/ *$//')
    DISPLAY=$display import -window root "$screens/setup-$1.png" 2>/dev/null || true
    [ "$title" = "$2" ] || { echo "windows:   the setup in $1 is titled \"$title\""; status=1; }
  else
    status=1
  fi
  setup_stop
  return $status
}
# setup_by_keyboard: on the first page (an administrator's: both modes), the
# current user chosen with the keyboard (Tab to the choice, Down to its second
# button), then Enter through the licence, folder and last pages; the setup
# ends, having installed for the current user.
setup_by_keyboard() {
  setup_start it_IT.UTF-8 || { setup_stop; return 1; }
  local key
  for key in Tab Tab Down Return Return Return; do
    DISPLAY=$display xdotool key --clearmodifiers "$key"
    sleep 0.5
  done
  # The last page shows once the files are in place.
  for _ in $(seq 240); do
    [ -n "$(entries HKCU)" ] && break
    sleep 0.25
  done
  sleep 1
  DISPLAY=$display xdotool key --clearmodifiers Return
  local status=0
  for _ in $(seq 120); do
    kill -0 "$setup_pid" 2>/dev/null || break
    sleep 0.25
  done
  kill -0 "$setup_pid" 2>/dev/null && { echo "windows:   the setup did not end at its last page"; status=1; }
  setup_stop
  ((status == 0)) && one_entry HKCU "$version" && same_files "$local_app_data/Programs/NALF_it"
}
fresh_prefix setup-pages
check "the setup's pages are Italian on an Italian system" setup_pages it_IT.UTF-8 "Installazione di NALF_it"
check "and English on another" setup_pages C.UTF-8 "NALF_it Setup"
check "the current user chosen on its first page by keyboard: installed into %LOCALAPPDATA%\\Programs, entry under HKCU" \
  setup_by_keyboard

# Back to windows.sh's prefix and its server.
wineserver -k 2>/dev/null || true
wineserver -w
export WINEPREFIX=$main_prefix
wineserver -p
echo "windows: the MSI and the setup's modes and upgrades under Wine: $((SECONDS - installers_started)) s"

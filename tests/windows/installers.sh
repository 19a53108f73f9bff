#!/usr/bin/env bash
# The MSI and the setup's two modes, each checked under Wine in a prefix of
# its own (a copy of one booted once), on the session's X server:
#   installers.sh prefix        the booted prefix the others copy, with the
#                               session's font faces (a fixture)
#   installers.sh msi           msiexec /i /qn: the zip's files and the mark
#                               in Program Files, a Start-menu entry, one
#                               uninstall entry (name, publisher, version,
#                               icon); the program driven along the road, its
#                               figures in %LOCALAPPDATA%, its reports the
#                               Linux program's; msiexec /x /qn leaving no
#                               program file or entry, and the data file
#   installers.sh msi-upgrade   an MSI of the same binaries with a lower
#                               version, then this one: one entry, this
#                               version, the figures kept; the older one
#                               refused afterwards
#   installers.sh setup MODE    the setup for MODE (AllUsers: /S alone,
#                               Program Files, HKLM, the all users' Start
#                               menu, the program driven under both
#                               separators, removed by Uninstall.exe /S;
#                               CurrentUser: /S /CurrentUser,
#                               %LOCALAPPDATA%\Programs, HKCU and nothing
#                               under HKLM, the user's Start menu, removed by
#                               the command its uninstall entry gives): the
#                               zip's files and the mark, one uninstall entry
#                               with the program's icon, the figures in
#                               %LOCALAPPDATA%\NALF_it and none beside the
#                               program, the user's data file kept
#   installers.sh setup-upgrade the setup over a lower version in each mode:
#                               one entry, this version, the figures kept
#   installers.sh setup-pages   the setup's pages in Italian on an Italian
#                               system, in English otherwise; on its first
#                               page the current user chosen by keyboard
#                               installs into the user's folder (each page
#                               awaited through NALF_PAGE_PROBE, page_probe)
# Besides program.sh's variables, the tests set NALF_OLD_PACKAGES (the same
# binaries packaged as version NALF_OLD_VERSION). The exit status is the
# verdict.
set -euo pipefail
pristine=$NALF_WINE_DIR/pristine
case ${1:-} in
  prefix) export NALF_WINEPREFIX=$pristine ;;
  msi | msi-upgrade | setup | setup-upgrade | setup-pages)
    export NALF_WINEPREFIX=$NALF_WINE_DIR/installers/$1${2:+-$2}
    rm -rf "$NALF_WINEPREFIX"
    mkdir -p "$(dirname "$NALF_WINEPREFIX")"
    cp -a "$pristine" "$NALF_WINEPREFIX"
    ;;
  *)
    echo "usage: $0 prefix | msi | msi-upgrade | setup AllUsers|CurrentUser | setup-upgrade | setup-pages" >&2
    exit 2
    ;;
esac
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"

if [ "$1" = prefix ]; then
  rm -rf "$pristine"
  mkdir -p "$pristine"
  "$wine_run" wineboot -i >"$tmp/wineboot.log" 2>&1 || { cat "$tmp/wineboot.log"; fail "cannot set up $pristine"; }
  for face in "Courier New=Liberation Mono" "Arial=Liberation Sans" "Tahoma=Liberation Sans"; do
    "$wine_run" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${face%%=*}" \
      /d "${face#*=}" /f >/dev/null 2>&1
  done
  wineserver -k 2>/dev/null || true
  wineserver -w
  exit 0
fi
# This prefix's own server ends with the check, and the copy goes.
trap 'wineserver -k 2>/dev/null || true; wineserver -w; rm -rf "$tmp" "$WINEPREFIX"' EXIT

msi=$NALF_PACKAGES/NALF_it-$NALF_VERSION-x64.msi
old_msi=$NALF_OLD_PACKAGES/NALF_it-$NALF_OLD_VERSION-x64.msi
old_setup=$NALF_OLD_PACKAGES/NALF_it-$NALF_OLD_VERSION-setup.exe
# Windows Installer's versions have three numbers.
msi_version() { echo "$1" | awk -F. '{ printf "%d.%d.%d", $1, $2, $3 }'; }
uninstall_path='Software\Microsoft\Windows\CurrentVersion\Uninstall'
user_data=$(local_app_data)/NALF_it/nalf_it.txt
all_users_folder=$WINEPREFIX/drive_c/Program\ Files/NALF_it
current_user_folder=$(local_app_data)/Programs/NALF_it

# entries HIVE: the uninstall entries named NALF_it under HIVE, one
# "key|version|publisher|icon" a line.
entries() {
  "$wine_run" reg query "$1\\$uninstall_path" /s 2>/dev/null | tr -d '\r' | awk -F '    ' '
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
  local other=HKCU list
  [ "$1" = HKCU ] && other=HKLM
  list=$(entries "$1")
  [ "$(grep -c . <<<"$list")" = 1 ] || fail "uninstall entries under $1: ${list:-none}"
  case $list in
    *"|$2|The NALF_it developers|"*) ;;
    *) fail "the uninstall entry: $list (wanted version $2)" ;;
  esac
  [ -z "$(entries "$other")" ] || fail "an uninstall entry under $other too: $(entries "$other")"
}
# same_files FOLDER: FOLDER holds the zip's files and the mark, no more.
same_files() {
  local want have
  want=$( (unzip -Z1 "$zip" | sed 's|^[^/]*/||' | grep -v '/$'; echo bin/NALF_it.installed) | sort)
  have=$(cd "$1" && find . -type f ! -name Uninstall.exe | sed 's|^\./||' | sort)
  [ "$want" = "$have" ] || fail "$1 differs from the zip and the mark: $(diff <(echo "$want") <(echo "$have"))"
}
# start_menu_entry: prints where the shortcut NALF_it\NALF_it.lnk is.
start_menu_entry() {
  local found
  found=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it/NALF_it.lnk')
  [ -n "$found" ] || fail "no Start-menu entry NALF_it"
  echo "$found"
}
# gone FOLDER: after a removal no program file, Start-menu entry or
# uninstall entry is left, and the user's data file is.
gone() {
  local left
  left=$([ ! -e "$1" ] || find "$1"; find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/NALF_it*')
  [ -z "$left" ] || fail "left after removing: $left"
  [ -z "$(entries HKLM)$(entries HKCU)" ] || fail "an uninstall entry stays: $(entries HKLM)$(entries HKCU)"
  [ -f "$user_data" ] || fail "the removal took the user's data file"
}
# installed_road NAME SEP EXE: the road with the installed program, its
# figures in %LOCALAPPDATA%\NALF_it, none beside it.
installed_road() {
  rm -f "$user_data"
  road "$1" "$2" "$user_data" "$3"
  [ ! -e "$(dirname "$(winepath -u "$3")")/nalf_it.txt" ] || fail "a data file beside the installed program"
}
# some_figures / figures_kept: a data file as the program leaves it, before
# an upgrade, and the same after.
some_figures() {
  mkdir -p "$(dirname "$user_data")"
  printf '100 15 50 10 0.6 20 71 56 \n' >"$user_data"
  cp "$user_data" "$tmp/figures-before"
}
figures_kept() { cmp -s "$tmp/figures-before" "$user_data" || fail "the upgrade changed $user_data"; }
# run_msiexec PACKAGE ARGS...: waits for the installation to end.
run_msiexec() {
  local package=$1
  shift
  "$wine_run" msiexec "$@" "$(winepath -w "$package")" /qn >"$tmp/msiexec.log" 2>&1 ||
    fail "msiexec $* $package: $(cat "$tmp/msiexec.log")"
  wineserver -w
}
run_setup() {
  "$wine_run" "$@" >"$tmp/setup.log" 2>&1 || fail "$* failed: $(cat "$tmp/setup.log")"
  wineserver -w
}
# uninstall_by_entry HIVE: runs the quiet uninstall command the entry gives
# ("<uninstaller>" <switches>).
uninstall_by_entry() {
  local command program switches
  command=$("$wine_run" reg query "$1\\$uninstall_path\\NALF_it" /v QuietUninstallString 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ    //p')
  program=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$command")
  switches=${command#\""$program"\"}
  [ -n "$program" ] || fail "no QuietUninstallString under $1: $command"
  # shellcheck disable=SC2086 # the switches are words
  "$wine_run" "$program" $switches >"$tmp/uninstall.log" 2>&1 || fail "$command: $(cat "$tmp/uninstall.log")"
  wineserver -w
}

case $1 in
  msi)
    run_msiexec "$msi" /i
    same_files "$all_users_folder"
    start_menu_entry >/dev/null
    one_entry HKLM "$(msi_version "$NALF_VERSION")"
    # Windows Installer keeps the icon the list of installed programs shows.
    "$wine_run" reg query 'HKLM\Software\Classes\Installer\Products' /s 2>/dev/null |
      grep 'ProductIcon.*NALF_it\.ico' >/dev/null || fail "no product icon registered"
    installed_road msi point 'C:\Program Files\NALF_it\bin\NALF_it.exe'
    run_msiexec "$msi" /x
    gone "$all_users_folder"
    ;;

  msi-upgrade)
    run_msiexec "$old_msi" /i
    one_entry HKLM "$(msi_version "$NALF_OLD_VERSION")"
    some_figures
    run_msiexec "$msi" /i
    one_entry HKLM "$(msi_version "$NALF_VERSION")"
    same_files "$all_users_folder"
    figures_kept
    # An older package over a newer one is refused and changes nothing.
    ! "$wine_run" msiexec /i "$(winepath -w "$old_msi")" /qn >/dev/null 2>&1 ||
      fail "the older MSI installed over the newer one"
    wineserver -w
    one_entry HKLM "$(msi_version "$NALF_VERSION")"
    run_msiexec "$msi" /x
    gone "$all_users_folder"
    ;;

  setup)
    mode=$2
    # For all users with /S alone, the silent default (setup-upgrade gives
    # /S /AllUsers), driven under both separators and removed by the
    # uninstaller in the program folder; for the current user with its switch,
    # removed by the command of its uninstall entry.
    case $mode in
      AllUsers) hive=HKLM folder=$all_users_folder menu_in='*/ProgramData/*' seps='point comma' switches=(/S) ;;
      CurrentUser) hive=HKCU folder=$current_user_folder menu_in='*/users/*/AppData/Roaming/*' seps=comma
        switches=(/S /CurrentUser) ;;
      *) fail "no mode $mode" ;;
    esac
    run_setup "$setup" "${switches[@]}"
    [ -f "$folder/Uninstall.exe" ] || fail "no uninstaller in $folder"
    same_files "$folder"
    one_entry "$hive" "$NALF_VERSION"
    # The list of installed programs shows the program's own icon.
    exe=$(winepath -w "$folder/bin/NALF_it.exe")
    case $(entries "$hive") in
      *"|$exe,0") ;;
      *) fail "the entry's icon: $(entries "$hive")" ;;
    esac
    # shellcheck disable=SC2053 # a pattern
    [[ $(start_menu_entry) == $menu_in ]] || fail "the Start-menu entry is not where $mode's is: $(start_menu_entry)"
    for sep in $seps; do
      installed_road "setup-$mode-$sep" "$sep" "$exe"
    done
    if [ "$mode" = AllUsers ]; then
      run_setup "$folder/Uninstall.exe" /S
    else
      uninstall_by_entry "$hive"
    fi
    gone "$folder"
    ;;

  setup-upgrade)
    for mode in AllUsers CurrentUser; do
      hive=HKLM folder=$all_users_folder
      [ "$mode" = CurrentUser ] && hive=HKCU folder=$current_user_folder
      run_setup "$old_setup" /S "/$mode"
      one_entry "$hive" "$NALF_OLD_VERSION"
      some_figures
      run_setup "$setup" /S "/$mode"
      one_entry "$hive" "$NALF_VERSION"
      same_files "$folder"
      figures_kept
      uninstall_by_entry "$hive"
      gone "$folder"
    done
    ;;

  setup-pages)
    # setup_start LANG: the setup without switches in LANG on the display;
    # sets setup_pid, and setup_window once its window shows.
    setup_start() {
      LANG=$1 LC_ALL=$1 "$wine_run" "$setup" >"$tmp/setup-pages.log" 2>&1 &
      setup_pid=$!
      setup_window=
      for _ in $(seq 240); do
        setup_window=$(DISPLAY=$display xdotool search --onlyvisible --name 'NALF_it' 2>/dev/null | sed -n 1p || true)
        [ -n "$setup_window" ] && return 0
        sleep 0.25
      done
      fail "the setup showed no window"
    }
    setup_stop() {
      kill "$setup_pid" 2>/dev/null || true
      wait "$setup_pid" 2>/dev/null || true
      wineserver -k 2>/dev/null || true
      wineserver -w
    }
    # picture NAME: the screen, kept with the checked pictures.
    picture() { [ -z "${NALF_E2E_SCREENS:-}" ] || DISPLAY=$display import -window root "$NALF_E2E_SCREENS/$1.png" 2>/dev/null || true; }
    for page in "it_IT.UTF-8|Installazione di NALF_it" "C.UTF-8|NALF_it Setup"; do
      lang=${page%%|*}
      setup_start "$lang"
      title=$(DISPLAY=$display xdotool getwindowname "$setup_window" | sed 's/ *$//')
      picture "setup-$lang"
      setup_stop
      [ "$title" = "${page#*|}" ] || fail "the setup in $lang is titled \"$title\""
    done
    # The keys go to the setup's window, and each page is awaited by its
    # controls (page_probe: Wine shows the X server the window, not what is
    # on it). A key pressed before its page shows is not lost: the setup
    # takes the keys in order, one page after another.
    keys() { DISPLAY=$display xdotool key --clearmodifiers "$@"; }
    # page TEXT [checked]: waits for the page that shows the button TEXT
    # (enabled, and checked if asked).
    page() {
      "$wine_run" "$NALF_PAGE_PROBE" "Installazione di NALF_it" Button "$@" >"$tmp/page.log" 2>&1 && return 0
      picture "setup-no-page"
      setup_stop
      fail "the setup's page with \"$1\" did not show: $(cat "$tmp/page.log")"
    }
    # On the first page (an administrator's: both modes, all users chosen)
    # the current user, chosen by keyboard (Tab to the choice, Down to its
    # second button); then Enter through the licence, folder and last pages.
    setup_start it_IT.UTF-8
    page "Avanti >"
    DISPLAY=$display xdotool windowfocus --sync "$setup_window" 2>/dev/null || true
    keys Tab Tab Down
    page "Installazione per il singolo utente" checked
    picture setup-current-user-chosen
    keys Return
    page "Accetto"
    keys Return
    page "Installa"
    keys Return
    # The last page shows once the files are in place; Enter there ends the
    # setup.
    page "Chiudi"
    keys Return
    for _ in $(seq 240); do
      kill -0 "$setup_pid" 2>/dev/null || break
      sleep 0.25
    done
    ! kill -0 "$setup_pid" 2>/dev/null || { picture setup-not-ended; setup_stop; fail "the setup did not end at its last page"; }
    setup_stop
    one_entry HKCU "$NALF_VERSION"
    same_files "$current_user_folder"
    ;;
esac

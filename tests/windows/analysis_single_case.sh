#!/usr/bin/env bash
# NALF_it Analisi's "Caso singolo" tab as a user meets it on Windows: the
# portable program from the zip, under Wine on the session's X server with
# the regional settings' decimal separator a comma, driven by the keyboard
# alone (Wine has no accessibility bridge to read it by): the tab's access
# key, the eight figures typed in tab order, Enter, then "Salva relazione…"
# and "Esporta CSV…" by their access keys through the save dialog (the path
# typed without an extension, Enter). The same keys drive the Linux program
# under it_IT.UTF-8 on the same display. Checked:
#   - the exported CSV: the bytes of the Linux nalf_it-batch --estimates
#     --bayes --verdict for the same figures in the Italian convention
#     (semicolons, quoted figures with a comma), from both programs;
#   - the report: UTF-8, holding the figures as typed, the same bytes from
#     both programs;
#   - a picture of the Windows window (the whole screen, which shows it), kept
#     in NALF_E2E_SCREENS when set, not of one colour.
# Usage: analysis_single_case.sh LINUX_BATCH LINUX_PROGRAM (the Linux build's
# nalf_it-batch and NALF_it-analisi). The tests (tests/windows/CMakeLists.txt)
# set NALF_WINE_DIR, NALF_PACKAGES and NALF_VERSION. The exit status is the
# verdict.
set -euo pipefail
[ -n "${NALF_DEBUG:-}" ] && set -x
# shellcheck source=common.sh
. "$(dirname "$0")/common.sh"
batch=$1 linux=$2
export DISPLAY=$display
figures=(100 15 50 10 "0,6" 28 62 49)

# titled TITLE: the visible windows titled TITLE (on Windows a dialog's title
# ends with the program's name).
titled() { xdotool search --onlyvisible --name "^$1( - NALF_it Analisi)?\$" 2>/dev/null; }
# await_window TITLE: the id of the visible window so titled, once it is mapped.
await_window() {
  local wid=
  for _ in $(seq 1 60); do
    wid=$(titled "$1" | head -1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.5
  done
  return 1
}
keys() { xdotool key --delay 80 "$@"; }

# save_through WINDOW KEY TITLE PATH: the button of access key KEY opens the
# save dialog TITLE; PATH typed over its suggestion, Enter. Until the results
# are shown the button is disabled and the key does nothing: it is pressed
# again.
save_through() {
  local window=$1 key=$2 title=$3 path=$4 dialog=
  for _ in $(seq 1 12); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    keys "$key"
    dialog=$(await_window "$title") && break
  done
  [ -n "$dialog" ] || fail "no dialog \"$title\" after $key"
  sleep 1
  keys ctrl+a
  xdotool type --delay 40 -- "$path"
  keys Return
  for _ in $(seq 1 40); do
    titled "$title" >/dev/null || return 0
    sleep 0.5
  done
  fail "the dialog \"$title\" is still open after Enter"
}

# road NAME FOLDER_AS_TYPED COMMAND...: the program started, the figures
# typed and computed, the report saved as FOLDER/relazione, the CSV exported
# as FOLDER/caso (FOLDER as the program's dialog takes it), then Ctrl+Q.
road() {
  local name=$1 folder=$2 pid window
  shift 2
  "$@" >"$tmp/$name.log" 2>&1 &
  pid=$!
  window=$(await_window 'NALF_it Analisi') || fail "$name: no window: $(cat "$tmp/$name.log")"
  sleep 2
  xdotool windowfocus --sync "$window"
  keys alt+g alt+m
  for f in "${figures[@]}"; do
    keys ctrl+a
    xdotool type --delay 40 -- "$f"
    keys Tab
  done
  # Back to the last figure, whose Enter computes.
  keys shift+Tab Return
  save_through "$window" alt+s 'Salva relazione' "$folder/relazione"
  save_through "$window" alt+v 'Esporta CSV' "$folder/caso"
  if [ "$name" = windows ]; then
    local picture=${NALF_E2E_SCREENS:-$tmp}/analisi-windows-caso-singolo.png
    mkdir -p "$(dirname "$picture")"
    sleep 1
    import -window root "$picture"
    [ "$(identify -format '%k' "$picture")" -gt 16 ] || fail "the picture of the window is of one colour: $picture"
    echo "the Windows window: $picture"
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  keys ctrl+q
  for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
  ! kill -0 "$pid" 2>/dev/null || fail "$name: still running after Ctrl+Q"
}

# The reference: the batch command, in the Italian convention, on the same
# figures.
line=
for f in "${figures[@]}"; do line+="${line:+;}\"$f\""; done
printf '%s\n' "$line" >"$tmp/figure.csv"
LC_ALL=it_IT.UTF-8 "$batch" --estimates --bayes --verdict "$tmp/figure.csv" >"$tmp/expected.csv" ||
  fail "nalf_it-batch refused the figures: $(cat "$tmp/expected.csv")"

mkdir -p "$tmp/linux/home/runtime" && chmod 700 "$tmp/linux/home/runtime"
cp "$linux" "$tmp/linux/NALF_it-analisi"
road linux "$tmp/linux" env -i PATH=/usr/bin:/bin HOME="$tmp/linux/home" XDG_RUNTIME_DIR="$tmp/linux/home/runtime" \
  DISPLAY="$display" QT_QPA_PLATFORM=xcb LC_ALL=it_IT.UTF-8 "$tmp/linux/NALF_it-analisi"

separator comma
mkdir -p "$tmp/windows"
unzip -q "$zip" -d "$tmp/portable"
exe=$(echo "$tmp"/portable/*/bin/NALF_it-analisi.exe)
road windows "$(winepath -w "$tmp/windows" | sed 's|\\|/|g')" "$wine_run" "$exe"

# Every check is said, a failed one marking the run failed.
failed=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failed=1; fi
}
# shellcheck disable=SC2317 # run through check
same() { cmp "$1" "$2" || { diff "$1" "$2" || true; return 1; }; }
# shellcheck disable=SC2317
report_ok() {
  iconv -f UTF-8 -t UTF-8 "$1" >/dev/null || { echo "not UTF-8"; return 1; }
  for f in "${figures[@]}"; do
    grep -qw -- "$f" "$1" || { echo "no figure $f in: $(cat "$1")"; return 1; }
  done
}
for who in linux windows; do
  check "$who: the exported caso.csv is nalf_it-batch's bytes" same "$tmp/expected.csv" "$tmp/$who/caso.csv"
  check "$who: the saved relazione.txt is UTF-8 with the figures" report_ok "$tmp/$who/relazione.txt"
done
check "the Windows program's report: the Linux program's bytes" same "$tmp/linux/relazione.txt" \
  "$tmp/windows/relazione.txt"
exit "$failed"

#!/usr/bin/env bash
# Smoke test of the native Windows programs. Builds them with MinGW-w64
# and runs them from their zip under Wine:
# - orvantis-compile.exe compiles and draws a real map; its tree and SVG
#   must be what ORVANTIS_COMPILE writes on Linux, CR LF aside, and its
#   PNG of the same pixels; orvantis-tree.exe reports on that tree as
#   ORVANTIS_TREE does on the Linux one;
# - orvantis.exe in a virtual X display with openbox, driven with
#   xdotool: load examples/room.lin, compile, dismiss "Successful
#   compile", save over an existing file, exit. The saved tree must be
#   what orvantis-compile writes, line for line with CR LF line ends, and
#   the exit code 0. Then --version in its box, and a file given with
#   pools too small for it: its message, then the open dialog.
#
# Usage: scripts/windows-smoke.sh ORVANTIS_COMPILE ORVANTIS_TREE [BUILD_DIR]
#   BUILD_DIR is the Windows build (default build-windows); the Wine
#   prefix, the logs and the files of the run go to BUILD_DIR/smoke.
#   ORVANTIS_SMOKE_LIMIT bounds the whole run in seconds (default 1500),
#   installing the packages included.
# Exit status: 0 passed, 1 failed, 77 skipped (less than 3 GB free).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 ORVANTIS_COMPILE ORVANTIS_TREE [BUILD_DIR]" >&2
  exit 64
fi
root=$(cd "$(dirname "$0")/.." && pwd)
compile=$(realpath "$1")
tree=$(realpath "$2")
build=$(realpath -m "${3:-$root/build-windows}")
smoke=$build/smoke
limit=${ORVANTIS_SMOKE_LIMIT:-1500}
deadline=$((SECONDS + limit))

# Wine and its prefix take about 1.5 GB, the builds some more.
mkdir -p "$smoke"
free_kb=$(df -Pk "$smoke" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt $((3 * 1024 * 1024)) ]; then
  echo "SKIP: $((free_kb / 1024)) MB free on the disk of $smoke; the Windows smoke test needs 3 GB"
  exit 77
fi

# CI runs this with no terminal: nothing may wait for an answer.
exec </dev/null
rm -f "$smoke/orvantis.log"

xvfb_pid='' openbox_pid='' app_pid='' wine_started='' wine_ready=''

# Seconds left before the deadline, at least 1 (for timeout).
remaining() {
  local left=$((deadline - SECONDS))
  [ "$left" -gt 0 ] || left=1
  echo "$left"
}

# findwin CLASS [TITLE]: the matching windows, one line each.
win() {
  timeout 30 wine "$smoke/findwin.exe" "$@" 2>/dev/null | tr -d '\r'
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$wine_ready" ]; then
    echo "Windows on the display (X window, class, title, text):" >&2
    win '*' >&2 || true
  fi
  if [ -s "$smoke/orvantis.log" ]; then
    echo "The program's output:" >&2
    cat "$smoke/orvantis.log" >&2
  fi
  exit 1
}

cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  # Our prefix's server only, and whatever still runs in that prefix.
  [ -z "$wine_started" ] || timeout 30 wineserver -k 2>/dev/null || true
  [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# wait_for WHAT COMMAND...: polls COMMAND until it succeeds; fails at the
# deadline, or at once when the program has ended unasked.
wait_for() {
  local what=$1
  shift
  until "$@"; do
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      fail "the program ended while waiting for $what"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out (${limit}s) waiting for $what"
    sleep 0.1
  done
}

# alive PID NAME LOG: fails the run when a helper died on its way up.
alive() { kill -0 "$1" 2>/dev/null || fail "$2 ended: $(cat "$3")"; }
display_ready() { alive "$xvfb_pid" Xvfb "$smoke/xvfb.log" && [ -s "$smoke/display" ]; }
# Succeeds once a window manager has announced its desktops.
wm_ready() { alive "$openbox_pid" openbox "$smoke/openbox.log" && xdotool get_num_desktops >/dev/null 2>&1; }

# Sets $xid to the X window of the first window of CLASS [TITLE].
find_window() {
  local found
  found=$(win "$@") || return 1
  xid=${found%%$'\t'*}
}
no_window() { ! win "$@" >/dev/null; }

# The text of the caption-less message box, when one is open.
box_text() {
  local box
  box=$(win '#32770' '' | head -n 1) || return 1
  [ -n "$box" ] || return 1
  printf '%s' "$box" | cut -f 4-
}

activate() {
  timeout "$(remaining)" xdotool windowactivate --sync "$1" >/dev/null || fail "could not activate window $1"
}

# menu KEY ITEM: opens a menu of the main window by its mnemonic and,
# once its popup (class #32768) is up, chooses ITEM by its mnemonic.
menu() {
  activate "$main_xid"
  xdotool key "alt+$1"
  wait_for "the menu alt+$1" find_window '#32768'
  xdotool key "$2"
}

# Answers the open or save dialog with a Windows path; a message box in
# its place fails at once.
answer_dialog() {
  local title=$1 path=$2 text
  dialog_or_box() { find_window '#32770' "$title" || find_window '#32770' ''; }
  wait_for "the \"$title\" dialog" dialog_or_box
  if text=$(box_text); then
    fail "\"$text\" where the \"$title\" dialog was expected"
  fi
  activate "$xid"
  xdotool type --delay 10 "$path"
  xdotool key Return
  wait_for "the \"$title\" dialog to close" no_window '#32770' "$title"
}

timeout "$(remaining)" "$root/scripts/install-deps.sh" wine || fail "installing the packages"

timeout "$(remaining)" "$root/scripts/build-windows.sh" "$build" >"$smoke/build.log" 2>&1 ||
  fail "the Windows build: $(cat "$smoke/build.log")"
zip=$(tail -n 1 "$smoke/build.log")
rm -rf "$smoke/zip"
mkdir -p "$smoke/zip"
(cd "$smoke/zip" && cmake -E tar xf "$zip") || fail "could not unpack $zip"
programs=$smoke/zip/$(basename "$zip" .zip)
for f in orvantis.exe orvantis-compile.exe orvantis-tree.exe README.md LICENSE; do
  [ -f "$programs/$f" ] || fail "$(basename "$zip") lacks $f"
done
exe=$programs/orvantis.exe
compile_exe=$programs/orvantis-compile.exe
tree_exe=$programs/orvantis-tree.exe
x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -Werror -static \
  -o "$smoke/findwin.exe" "$root/tests/windows/findwin.cpp"

# The expected tree, CR LF on every line as Windows' text mode writes it.
cp "$root/examples/room.lin" "$smoke/room.lin"
"$compile" "$smoke/room.lin" "$smoke/expected.txt" 2>"$smoke/expected.log" ||
  fail "orvantis-compile could not compile the room: $(cat "$smoke/expected.log")"
sed 's/$/\r/' "$smoke/expected.txt" >"$smoke/expected-crlf.txt"

echo "Starting the X display"
rm -f "$smoke/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$smoke/display" >"$smoke/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for "the X display" display_ready
DISPLAY=:$(head -n 1 "$smoke/display")
export DISPLAY
openbox --sm-disable >"$smoke/openbox.log" 2>&1 &
openbox_pid=$!
wait_for "the window manager" wm_ready

# A prefix of our own, 64-bit, with no Mono or Gecko installer and no
# menu entries written to the user's desktop. C.UTF-8 keeps the dialogs'
# titles in English.
export WINEPREFIX=$smoke/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
unset LANGUAGE
echo "Preparing the Wine prefix $WINEPREFIX"
wine_started=1
timeout "$(remaining)" wineboot --init >"$smoke/wineboot.log" 2>&1 || fail "wineboot: $(cat "$smoke/wineboot.log")"
timeout "$(remaining)" wineserver -w || fail "the Wine server did not settle"
wine_ready=1

# The batch compiler on a real map, with the map's licence beside it.
map=freedoom2-MAP10-crop900.lin
rm -rf "$smoke/cli"
mkdir -p "$smoke/cli"
cp "$root/tests/data/freedoom/$map" "$root/tests/data/freedoom/FREEDOOM-COPYRIGHT.txt" "$smoke/cli/"
echo "Running orvantis-compile.exe on $map"
(cd "$smoke/cli" && timeout "$(remaining)" wine "$compile_exe" --svg tree.svg --png tree.png "$map" tree.txt) \
  >"$smoke/cli.log" 2>&1 || fail "orvantis-compile.exe $map: $(cat "$smoke/cli.log")"
tr -d '\r' <"$smoke/cli.log" | grep -qx "Successful compile" || fail "orvantis-compile.exe said: $(cat "$smoke/cli.log")"
(cd "$smoke/cli" && "$compile" -q --svg linux.svg --png linux.png "$map" linux.txt) ||
  fail "orvantis-compile could not compile $map"
[ "$(grep -c $'\r$' "$smoke/cli/tree.txt")" -eq "$(wc -l <"$smoke/cli/tree.txt")" ] ||
  fail "orvantis-compile.exe wrote lines without CR LF"
tr -d '\r' <"$smoke/cli/tree.txt" | cmp -s - "$smoke/cli/linux.txt" ||
  fail "orvantis-compile.exe writes another tree of $map than orvantis-compile"
# Its pictures: the Linux SVG, CR LF aside; a PNG of the same pixels,
# though encoded by Windows' own codec.
tr -d '\r' <"$smoke/cli/tree.svg" | cmp -s - "$smoke/cli/linux.svg" ||
  fail "orvantis-compile.exe draws another SVG of $map than orvantis-compile"
pngtopnm "$smoke/cli/tree.png" >"$smoke/cli/tree.pnm" 2>"$smoke/cli/pngtopnm.log" ||
  fail "orvantis-compile.exe wrote no readable PNG: $(cat "$smoke/cli/pngtopnm.log")"
pngtopnm "$smoke/cli/linux.png" | cmp -s - "$smoke/cli/tree.pnm" ||
  fail "orvantis-compile.exe draws another PNG of $map than orvantis-compile"
version=$(timeout "$(remaining)" wine "$compile_exe" --version 2>&1 | tr -d '\r')
[ "$version" = "$("$compile" --version)" ] || fail "orvantis-compile.exe --version: $version"
echo "PASS: orvantis-compile.exe writes the Linux tree of $map, $(wc -l <"$smoke/cli/tree.txt") lines with CR LF, and its pictures"

# orvantis-tree.exe reads the Windows tree as orvantis-tree reads the
# Linux one: the same reports, CR LF aside.
for command in "check tree.txt $map" "stats --json tree.txt $map" "diff tree.txt linux.txt"; do
  # shellcheck disable=SC2086
  windows=$(cd "$smoke/cli" && timeout "$(remaining)" wine "$tree_exe" $command 2>&1 | tr -d '\r') ||
    fail "orvantis-tree.exe $command: $windows"
  # shellcheck disable=SC2086
  linux=$(cd "$smoke/cli" && "$tree" ${command//tree.txt/linux.txt} 2>&1) || fail "orvantis-tree $command: $linux"
  [ "${windows//tree.txt/linux.txt}" = "$linux" ] || fail "orvantis-tree.exe $command says \"$windows\", not \"$linux\""
done
echo "PASS: orvantis-tree.exe checks, measures and compares the tree as orvantis-tree does"

# The save must replace a file that is there already.
input=$(winepath -w "$smoke/room.lin" | tr -d '\r')
rm -rf "$smoke/out"
mkdir -p "$smoke/out"
saved=$smoke/out/kelmora.txt
printf 'an old tree\r\n' >"$smoke/old.txt"
cp "$smoke/old.txt" "$saved"
output=$(winepath -w "$saved" | tr -d '\r')

# start ARG...: orvantis.exe with these arguments, in the background.
start() {
  started=$SECONDS
  wine "$exe" "$@" >"$smoke/orvantis.log" 2>&1 &
  app_pid=$!
}
# Waits for the main window; sets main_xid.
main_window() {
  wait_for "the main window" find_window ORVANTIS ORVANTIS
  main_xid=$xid
}
# Waits for the program to end with status 0.
ended() {
  while kill -0 "$app_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out (${limit}s) waiting for the program to end"
    sleep 0.1
  done
  status=0
  wait "$app_pid" || status=$?
  app_pid=''
  echo "The program ran $((SECONDS - started))s and exited with $status"
  [ "$status" -eq 0 ] || fail "exit code $status, not 0"
}

echo "Running $exe"
start
main_window
echo "Loading $input"
menu f l
answer_dialog Open "$input"

echo "Compiling"
menu c c
wait_for "the message box" find_window '#32770' ''
text=$(box_text) || fail "the message box went away before it was read"
[ "$text" = "Successful compile" ] || fail "the message box says \"$text\", not \"Successful compile\""
activate "$xid"
xdotool key Return
wait_for "the message box to close" no_window '#32770' ''

echo "Saving $output"
# The tree goes through a temporary file renamed over the old one, so
# once the file has changed it is complete.
saved_or_box() { ! cmp -s "$smoke/old.txt" "$saved" || find_window '#32770' ''; }
menu f s
answer_dialog "Save As" "$output"
wait_for "the saved tree" saved_or_box
if text=$(box_text); then
  fail "the save showed \"$text\""
fi

echo "Exiting"
menu f x
ended

if ! cmp -s "$smoke/expected-crlf.txt" "$saved"; then
  diff <(cat -A "$smoke/expected-crlf.txt") <(cat -A "$saved") >&2 || true
  fail "the saved tree differs from orvantis-compile's (< expected, > saved; ^M\$ is CR LF)"
fi
leftover=$(find "$smoke/out" -type f ! -name kelmora.txt)
[ -z "$leftover" ] || fail "the save left other files: $leftover"
echo "PASS: the saved tree equals orvantis-compile's, $(wc -l <"$saved") lines with CR LF"

# --version shows a box with the version, titled with the program's name.
echo "Running $exe --version"
start --version
wait_for "the version box" find_window '#32770' ORVANTIS
text=$(win '#32770' ORVANTIS | head -n 1 | cut -f 4- | sed 's/ *$//')
[ "$text" = "orvantis $("$compile" --version | cut -d ' ' -f 2)" ] || fail "the version box says \"$text\""
activate "$xid"
xdotool key Return
ended

# A file given that does not fit the pools: its message, then the open
# dialog, which is left.
echo "Running $exe --pool 6 $input"
start --pool 6 "$input"
main_window
wait_for "the message box" find_window '#32770' ''
text=$(box_text) || fail "the message box went away before it was read"
[ "$text" = "Too many vertices; emptying list" ] || fail "the message box says \"$text\""
activate "$xid"
xdotool key Return
wait_for "the open dialog" find_window '#32770' Open
activate "$xid"
xdotool key Escape
wait_for "the open dialog to close" no_window '#32770' Open
menu f x
ended
echo "PASS: orvantis.exe --version, and a file given that does not load"

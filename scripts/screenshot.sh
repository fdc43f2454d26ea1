#!/usr/bin/env bash
# Screenshots of the desktop program: starts orvantis under Xvfb with
# openbox and drives it with xdotool through loading examples/room.lin, a
# single-step compile (shots in the middle of it and at its end) and a save,
# whose file must equal examples/room.txt. Installs what it needs and lacks
# with scripts/install-deps.sh.
# Usage: scripts/screenshot.sh [FOLDER [BUILD]]   (defaults: docs, build)
# Writes FOLDER/screenshot.png (the middle of the compile, the README's
# picture) and screenshot-open.png, -loaded.png, -done.png, -save.png and
# -saved.png.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
shots=$(mkdir -p "${1:-$top/docs}" && cd "${1:-$top/docs}" && pwd)
build=$(realpath -m "${2:-$top/build}")
program=$build/tools/orvantis/orvantis

"$top/scripts/install-deps.sh" screenshot
if [ ! -x "$program" ]; then
  echo "screenshot.sh: $program is not built (make build, or give the build folder)" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screenshot.sh: $*" >&2
  exit 1
}

# until SECONDS COMMAND...: runs COMMAND until it succeeds, for at most
# SECONDS.
until_true() {
  local limit=$(($(date +%s%N) + $1 * 1000000000))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s%N)" -lt "$limit" ] || return 1
    sleep 0.05
  done
}

display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
until_true 10 xdpyinfo || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
until_true 10 wm_ready || fail "openbox did not start"

mkdir -m 700 "$work/runtime"
(cd "$top/examples" && XDG_RUNTIME_DIR=$work/runtime exec "$program") >"$work/orvantis.log" 2>&1 &
orvantis=$!
pids+=("$orvantis")

# The display is ours: every window on it is the program's.
window_named() { xdotool search --onlyvisible --name "$1" | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
exited() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null || true)
  [ -z "$state" ] || [ "${state:0:1}" = Z ]
}
# The window with its frame, cut from the root window.
shot() {
  local id=$1 name=$2 x y w h l r t b
  x=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$id" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$id" | sed -n 's/.*Height: *//p')
  IFS=', ' read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$shots/$name.png"
  echo "$shots/$name.png"
}
picture() { import -window "$1" rgb:- | md5sum; }
# Waits until the picture of window $1 differs from $2 and holds still.
changed_from() {
  local now
  now=$(picture "$1")
  [ "$now" != "$2" ] && [ "$(picture "$1")" = "$now" ]
}
press() { xdotool key --clearmodifiers "$@"; }

until_true 10 has_window '^ORVANTIS$' || fail "no window: $(cat "$work/orvantis.log")"
main=$(window_named '^ORVANTIS$')
xdotool windowactivate --sync "$main"

# Load the room through the open dialog.
blank=$(picture "$main")
press alt+f l
until_true 10 has_window '^Open$' || fail "no open dialog"
dialog=$(window_named '^Open$')
xdotool windowactivate --sync "$dialog"
shot "$dialog" screenshot-open
press ctrl+a
xdotool type --delay 30 room.lin
press Return
until_true 10 changed_from "$main" "$blank" || fail "the room was not drawn"
shot "$main" screenshot-loaded

# Single-step compile: a key between steps; shots in the middle and at
# the end, where the title asks for a key.
xdotool windowactivate --sync "$main"
loaded=$(picture "$main")
press alt+c s
until_true 10 changed_from "$main" "$loaded" || fail "the first step was not drawn"
steps=1
# The last key ends the compile: the title changes, the picture may not.
step_taken() { changed_from "$main" "$1" || has_window 'press a key'; }
while ! has_window 'press a key'; do
  before=$(picture "$main")
  press space
  until_true 10 step_taken "$before" || fail "step $((steps + 1)) was not drawn"
  steps=$((steps + 1))
  [ "$steps" -ne 3 ] || shot "$main" screenshot
  [ "$steps" -lt 100 ] || fail "the compile does not end"
done
shot "$main" screenshot-done
press space
until_true 10 has_window '^ORVANTIS$' || fail "the final wait did not end"

# Save the tree through the save dialog.
saved=$work/room-tree.txt
press alt+f s
until_true 10 has_window '^Save As$' || fail "no save dialog"
dialog=$(window_named '^Save As$')
xdotool windowactivate --sync "$dialog"
shot "$dialog" screenshot-save
press ctrl+a
xdotool type --delay 30 "$saved"
press Return
until_true 10 test -s "$saved" || fail "nothing was saved"
cmp "$saved" "$top/examples/room.txt" || fail "the saved tree differs from examples/room.txt"
shot "$main" screenshot-saved

press alt+f x
until_true 10 exited "$orvantis" || fail "orvantis did not exit"
wait "$orvantis" || fail "orvantis exited with status $?"
echo "screenshot.sh: $steps steps; shots in $shots"

#!/usr/bin/env bash
# Stress scenarios on orvantis-headless with grid-999.lin, a line list of
# 999 segments on 995 vertices (both pools as full as a load leaves them)
# that compiles with no split, so a single-step compile has 999 steps.
# Each scenario must end with exit 0 and nothing on stderr (no sanitizer
# report); its transcript is checked by its key lines and their counts.
#
# Usage: stress.sh ORVANTIS-HEADLESS SOURCE-DIR SCENARIO
set -euo pipefail

headless=$1
src=$2
scenario=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/tests/stress/grid-999.lin" "$work/"

steps=999
success='title "ORVANTIS - success - press a key"'
load=$'menu 2\nopen grid-999.lin'

# keys N: N character keys typed ahead in one go.
keys() { printf 'type %s\n' "$(head -c "$1" /dev/zero | tr '\0' k)"; }

failed=0
fail() {
  echo "FAIL: $scenario: $1"
  failed=1
}

# count LINE N: the transcript has LINE exactly N times.
count() {
  local got
  got=$(grep -cxF -- "$1" "$work/out" || true)
  [ "$got" -eq "$2" ] || fail "'$1' $got times, wanted $2"
}

# The compile ran to its end: the menu restored, saving offered, the
# title back to the program's name after the final wait.
completed() {
  count "$success" 1
  count 'title "ORVANTIS"' 2
  count 'menu 2 enabled' 1
  count 'menu 3 enabled' 1
}

# The window went during the compile: no menu change, no title after.
ended_in_compile() {
  count 'menu 2 enabled' 0
  count 'menu 3 enabled' 0
  count 'title "ORVANTIS"' 1
  count "$success" "$1"
}

# Writes the scenario on stdin; after the run, its own checks follow.
case "$scenario" in
  visible-999)
    # The visible compile pumps nothing until its final wait.
    { echo "$load"; echo 'menu 5'; echo 'key x'; echo 'menu 1'; } >"$work/s.scn"
    ;;
  single-step-999)
    # A thousand keys typed ahead: one a step and one for the final wait.
    { echo "$load"; echo 'menu 6'; keys $((steps + 1)); echo 'menu 1'; } >"$work/s.scn"
    ;;
  typed-ahead-one-short)
    # A key short: the final wait keeps waiting, Exit grayed.
    { echo "$load"; echo 'menu 6'; keys "$steps"; echo 'menu 1'; echo 'key x'; echo 'menu 1'; } >"$work/s.scn"
    ;;
  typed-ahead-surplus)
    # Keys beyond the compile's reach the window after it, and do nothing.
    { echo "$load"; echo 'menu 6'; keys $((steps + 501)); echo 'menu 1'; } >"$work/s.scn"
    ;;
  close-step-first | close-step-middle | close-step-last)
    case "$scenario" in
      close-step-first) before=0 ;;
      close-step-middle) before=500 ;;
      close-step-last) before=$((steps - 1)) ;;
    esac
    { echo "$load"; echo 'menu 6'; [ "$before" -eq 0 ] || keys "$before"; echo 'close'; } >"$work/s.scn"
    ;;
  close-final-visible)
    { echo "$load"; echo 'menu 5'; echo 'close'; } >"$work/s.scn"
    ;;
  close-final-single-step)
    { echo "$load"; echo 'menu 6'; keys "$steps"; echo 'close'; } >"$work/s.scn"
    ;;
  close-in-boxes)
    # A box or a dialog takes no close; answered, the close ends it all.
    printf '%s\n' 'menu 2' 'close' 'open grid-999.lin' 'menu 4' 'close' 'ok' 'menu 3' 'close' 'cancel' \
      'close' >"$work/s.scn"
    ;;
  minimize-every-step)
    {
      echo "$load"
      echo 'menu 6'
      for ((i = 0; i <= steps; i++)); do printf 'minimize\nrestore\nkey k\n'; done
      echo 'menu 1'
    } >"$work/s.scn"
    ;;
  *)
    echo "stress.sh: no scenario $scenario" >&2
    exit 64
    ;;
esac

code=0
(cd "$work" && "$headless" s.scn >out 2>err) || code=$?
[ "$code" -eq 0 ] || fail "exit $code"
[ ! -s "$work/err" ] || fail "stderr: $(head -c 2000 "$work/err")"
[ "$(tail -n 1 "$work/out")" = "exit 0" ] || fail "last line '$(tail -n 1 "$work/out")'"
count 'open-dialog "*.lin"' 1

case "$scenario" in
  visible-999 | single-step-999 | typed-ahead-surplus)
    completed
    count 'grayed 1' 0
    ;;
  typed-ahead-one-short)
    completed
    count 'grayed 1' 1
    ;;
  close-step-*) ended_in_compile 0 ;;
  close-final-*) ended_in_compile 1 ;;
  close-in-boxes)
    count 'ignored close' 3
    count 'message "Successful compile"' 1
    count 'save-dialog "kelmora.txt"' 1
    count 'menu 3 enabled' 1
    ;;
  minimize-every-step)
    completed
    count 'size 0x0' $((steps + 1))
    count 'size 342x296' $((steps + 2))
    ;;
esac

if [ "$failed" -ne 0 ]; then
  echo "scenario:"
  head -c 600 "$work/s.scn"
  echo "... transcript (last 40 lines):"
  tail -n 40 "$work/out"
  exit 1
fi
echo "$scenario: $(wc -l <"$work/out") transcript lines, exit 0"

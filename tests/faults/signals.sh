#!/usr/bin/env bash
# The batch compiler signalled (SIGINT, SIGTERM, SIGHUP, SIGQUIT) as soon
# as the temporary file of its save appears: the signal waits until the
# save is over, so no temporary stays, the target holds the old tree or
# the new one whole, and the signal still ends the program. SIGKILL
# cannot be waited for and is not tried.
#
# Usage: signals.sh ORVANTIS-COMPILE ORVANTIS-HEADLESS SOURCE-DIR FAULT-WATCH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
cp "$4" "$work/bin/fault_watch"
watch=$work/bin/fault_watch
ulimit -c 0

dir=$work/signals
mkdir "$dir"
new=$(tree_of grid-999)
runs=25
during=0
declare -A number=([INT]=2 [TERM]=15 [HUP]=1 [QUIT]=3)
for signal in INT TERM HUP QUIT; do
  for ((i = 0; i < runs; i++)); do
    name=$signal-$i
    printf 'old tree\n' >"$dir/out.txt"
    report=$(cd "$dir" && "$watch" signal "$dir" "$signal" "$compile" "$work/in/grid-999.lin" out.txt 2>/dev/null)
    status=$(sed -n 's/^status //p' <<<"$report")
    if grep -qx during <<<"$report"; then during=$((during + 1)); fi
    # Ended by the signal, or done before it was sent.
    case $status in
      0 | $((128 + ${number[$signal]}))) pass ;;
      *) fail "$name: status $status" ;;
    esac
    if cmp -s "$dir/out.txt" "$new" || [ "$(cat "$dir/out.txt")" = "old tree" ]; then
      pass
    else
      fail "$name: out.txt holds neither tree"
    fi
    left=$(strays "$dir")
    if [ -z "$left" ]; then pass; else fail "$name: left behind: $left"; fi
    rm -f "$dir"/.orv-*
  done
done
echo "signalled while the temporary existed: $during of $((4 * runs))"
# Otherwise the runs above showed nothing about a save cut short.
check signal-during-a-save test "$during" -gt 0

finish

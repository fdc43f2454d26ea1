#!/usr/bin/env bash
# A program of the compute alone links no window, menu, dialog or drawing
# service: none of the USER32, GDI32 or COMDLG32 functions that the
# platform header declares, and no toolkit library.
# Usage: links_no_window.sh WIN32-HEADER PROGRAM...
set -euo pipefail
header=$1
shift
services=$(sed -n '/USER32: classes/,/CommDlgExtendedError/p' "$header" | grep -o 'WINAPI [A-Za-z]*(' | sed 's/WINAPI \(.*\)(/\1/' | sort -u)
[ "$(wc -l <<<"$services")" -gt 40 ] || { echo "found only $(wc -l <<<"$services") services in $header"; exit 1; }
status=0
for program in "$@"; do
  symbols=$(nm -C "$program" | awk '{ print $NF }' | sort -u)
  linked=$(comm -12 <(echo "$services") <(echo "$symbols") | tr '\n' ' ')
  if [ -n "$linked" ]; then
    echo "$(basename "$program") links window services: $linked"
    status=1
  fi
  if ldd "$program" | grep -Eqi 'libQt|libX11|libxcb|libgl'; then
    echo "$(basename "$program") links a toolkit: $(ldd "$program" | grep -Ei 'libQt|libX11|libxcb|libgl' | tr '\n' ' ')"
    status=1
  fi
done
exit $status

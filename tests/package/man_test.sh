#!/usr/bin/env bash
# Every manual page renders without a warning, has the sections a reader
# looks for, and names every option that its program's --help names.
# Usage: man_test.sh PROGRAM PAGE [PROGRAM PAGE]...
set -euo pipefail
. "$(dirname "$0")/help_options.sh"
export LC_ALL=C.UTF-8 MANWIDTH=200
# shellcheck source=../common/tally.sh
. "$(dirname "$0")/../common/tally.sh"

while [ $# -ge 2 ]; do
  program=$1 page=$2
  shift 2
  name=$(basename "$page")
  before=$failed
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "$name: man failed"
  [ -z "$warnings" ] || fail "$name: man warns: $warnings"
  text=$(man -E UTF-8 -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "$name: no $section section"
  done
  "$program" --help >/dev/null 2>&1 || fail "$(basename "$program") --help fails"
  options=$(awk '/^[A-Z][A-Z ]*$/ { in_options = ($0 == "OPTIONS") } in_options' <<<"$text")
  for option in $(help_options "$program"); do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$options" || fail "$name: $option (from --help) is not in OPTIONS"
  done
  [ "$failed" -ne "$before" ] || pass
done
finish

#!/usr/bin/env bash
# The bash completion of each command-line tool offers exactly the options
# that its --help names; orvantis-compile's offers line lists for the input
# and any file for the output, orvantis-import's the maps of the WAD (when
# the Freedoom WADs are installed).
# Usage: completion_test.sh COMPLETIONS-FOLDER PROGRAM...
# Exit status 77 (skipped) without bash-completion.
set -uo pipefail
framework=/usr/share/bash-completion/bash_completion
if [ ! -r "$framework" ]; then
  echo "SKIP: bash-completion is not installed ($framework)"
  exit 77
fi
. "$(dirname "$0")/help_options.sh"
folder=$1
shift
. "$framework"
# shellcheck source=../common/tally.sh
. "$(dirname "$0")/../common/tally.sh"

# offered WORD...: what completing the last WORD offers, sorted.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local function
  function=$(complete -p "$(basename "$1")" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}

for program in "$@"; do
  name=$(basename "$program")
  before=$failed
  . "$folder/$name" || fail "$name: the completion does not load"
  # A tool of commands offers each command's options after it.
  options=$(offered "$name" -)
  if [ "$name" = orvantis-tree ]; then
    options=$(for command in check diff stats draw; do offered "$name" "$command" -; done | cat - <(echo "$options") | sort -u)
  fi
  if [ "$options" != "$(help_options "$program")" ]; then
    fail "$name: completes options that --help does not name, or misses some:"
    diff <(echo "$options") <(help_options "$program") | sed 's/^/  /'
  fi
  [ "$failed" -ne "$before" ] || pass
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch room.lin tree.txt && mkdir maps
wad=/usr/share/games/doom/freedoom2.wad
for program in "$@"; do
  case $(basename "$program") in
  orvantis-compile)
    [ "$(offered orvantis-compile --pool 50 '')" = $'maps\nroom.lin' ] ||
      fail "orvantis-compile's input: $(offered orvantis-compile --pool 50 '')"
    [ "$(offered orvantis-compile room.lin '')" = $'maps\nroom.lin\ntree.txt' ] ||
      fail "orvantis-compile's output: $(offered orvantis-compile room.lin '')"
    [ "$(offered orvantis-compile --pool '')" = auto ] || fail "orvantis-compile --pool: $(offered orvantis-compile --pool '')"
    [ "$(offered orvantis-compile --svg pic.svg room.lin '')" = $'maps\nroom.lin\ntree.txt' ] ||
      fail "orvantis-compile's output after --svg: $(offered orvantis-compile --svg pic.svg room.lin '')"
    ;;
  orvantis-tree)
    [ "$(offered orvantis-tree '')" = $'check\ndiff\ndraw\nstats' ] || fail "orvantis-tree's commands: $(offered orvantis-tree '')"
    [ "$(offered orvantis-tree check tree.txt '')" = $'maps\nroom.lin' ] ||
      fail "orvantis-tree check's list: $(offered orvantis-tree check tree.txt '')"
    ;;
  orvantis-import)
    # The maps are those that the WAD names.
    if [ -r "$wad" ]; then
      PATH=$(dirname "$program"):$PATH
      [ "$(offered orvantis-import -o maps "$wad" MAP0 | tr '\n' ' ')" = "MAP01 MAP02 MAP03 MAP04 MAP05 MAP06 MAP07 MAP08 MAP09 " ] ||
        fail "orvantis-import's maps: $(offered orvantis-import -o maps "$wad" MAP0)"
    fi
    ;;
  esac
done
finish

# What the command-line tests share: a work folder, the tally, and checks
# of a run of $tool in that folder. Sourced after `tool` is set.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tally.sh
. "$src/tests/common/tally.sh"

# check NAME EXPECTED-EXIT EXPECTED-STDERR ARGS...: runs the tool in the
# work folder and compares its exit code and stderr exactly; stdout is
# left in $work/out.
check() {
  local name=$1 want_code=$2 want_err=$3
  shift 3
  (cd "$work" && "$tool" "$@" >"$work/out" 2>"$work/err")
  local code=$?
  if [ "$code" -ne "$want_code" ]; then
    fail "$name: exit $code, wanted $want_code ($(head -c 300 "$work/err"))"
  elif [ "$(cat "$work/err")" != "$want_err" ]; then
    fail "$name: stderr was '$(cat "$work/err")', wanted '$want_err'"
  else
    pass
  fi
}

# same NAME FILE GOLDEN: byte comparison
same() {
  if cmp -s "$2" "$3"; then pass; else fail "$1: $2 differs from $3"; fi
}

absent() {
  if [ -e "$2" ]; then fail "$1: $2 was written"; else pass; fi
}

# The tally, and the script's status.

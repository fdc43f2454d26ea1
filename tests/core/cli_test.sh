#!/usr/bin/env bash
# orvantis-compile end to end: exit codes, messages on stderr, the tree
# written or nothing written.
# Usage: cli_test.sh ORVANTIS-COMPILE SOURCE-DIR
set -uo pipefail
tool=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

fail() {
  echo "FAIL: $1"
  failed=$((failed + 1))
}

# check NAME EXPECTED-EXIT EXPECTED-STDERR ARGS...: runs the tool in the
# work folder and compares its exit code and stderr exactly.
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
    passed=$((passed + 1))
  fi
}

# same NAME FILE GOLDEN: byte comparison
same() {
  if cmp -s "$2" "$3"; then passed=$((passed + 1)); else fail "$1: $2 differs from $3"; fi
}

absent() {
  if [ -e "$2" ]; then fail "$1: $2 was written"; else passed=$((passed + 1)); fi
}

cp "$src"/examples/*.lin "$src"/tests/fixtures/*.lin "$work"/

# The worked examples, to a file and to stdout.
check room 0 "Successful compile" room.lin room.txt
same room "$work/room.txt" "$src/examples/room.txt"
check cross-stdout 0 "Successful compile" cross.lin -
same cross-stdout "$work/out" "$src/examples/cross.txt"

# Statistics.
check stats 0 "Successful compile" --stats room.lin stats.txt
want=$'segments: 5\nvertices: 6\nnodes: 5\nsplits: 0\ndepth: 5'
if [ "$(head -n 5 "$work/out")" = "$want" ] && grep -q '^compile time: [0-9.]* ms$' "$work/out"; then
  passed=$((passed + 1))
else
  fail "stats: $(cat "$work/out")"
fi

# Malformed input: exit 1, the file and line, nothing written.
printf '0,0,\n1,0,\n2147483647,0,\n0,1, 8,0, 1\n0,4, 8,0, 1\n' >"$work/missing.lin"
check missing-vertex 1 "missing.lin:5: Segment refers to a missing vertex; emptying list" missing.lin t1.txt
absent missing-vertex "$work/t1.txt"
printf '0,0,\nnan,1,\n' >"$work/nan.lin"
check out-of-range 1 "nan.lin:2: Number out of range; emptying list" nan.lin t2.txt
absent out-of-range "$work/t2.txt"
printf 'Walls of the room\n' >"$work/text.lin"
check text-line 1 "text.lin:1: Too many vertices; emptying list" text.lin t3.txt
: >"$work/empty.lin"
check empty 1 "empty.lin:1: Vertex list is empty" empty.lin t4.txt
check no-such-file 1 "nowhere.lin: Failed to open input line file" nowhere.lin t5.txt
mkdir "$work/folder.lin"
check folder-input 1 "folder.lin:1: Failed to read input line file" folder.lin t6.txt

# A failed load leaves an existing output alone.
printf 'keep me\n' >"$work/keep.txt"
check keep-output 1 "missing.lin:5: Segment refers to a missing vertex; emptying list" missing.lin keep.txt
if [ "$(cat "$work/keep.txt")" = "keep me" ]; then passed=$((passed + 1)); else fail "keep-output changed"; fi

# Compile and save failures.
check exhausted 2 $'Out of space for line segments; increase MAX_NUM_LINESEGS\nCompile halted due to error' \
  crossing-fans.lin t7.txt
absent exhausted "$work/t7.txt"
printf '0,0,\n40000,0,\n2147483647,0,\n0,1, 8,0, 1\n' >"$work/wide.lin"
check no-16.16-form 3 $'Successful compile\nValue out of 16.16 range; BSP tree not saved' wide.lin t8.txt
absent no-16.16-form "$work/t8.txt"
check device-full 3 $'Successful compile\nFailed to write output BSP file' room.lin /dev/full
check folder-output 3 $'Successful compile\nFailed to open output BSP file' room.lin .

# Usage.
check no-arguments 64 $'orvantis-compile: an input and an output file are needed\nusage: orvantis-compile [--stats] INPUT.LIN OUTPUT.TXT\n       orvantis-compile --help | --version'
check stats-to-stdout 64 $'orvantis-compile: --stats cannot be used when the tree goes to standard output\nusage: orvantis-compile [--stats] INPUT.LIN OUTPUT.TXT\n       orvantis-compile --help | --version' --stats room.lin -
check unknown-option 64 $'orvantis-compile: unknown option --fast\nusage: orvantis-compile [--stats] INPUT.LIN OUTPUT.TXT\n       orvantis-compile --help | --version' --fast room.lin x.txt
check help 0 "" --help
grep -q "Exit status" "$work/out" && passed=$((passed + 1)) || fail "help text"
check version 0 "" --version
grep -q "^orvantis-compile [0-9]" "$work/out" && passed=$((passed + 1)) || fail "version text"

# Real maps load, compile and save within the pools (the three largest
# whole maps are beyond them).
for map in "$src"/tests/data/freedoom/*.lin; do
  name=$(basename "$map" .lin)
  case $name in *-MAP20-full | *-E1M5-full | *-MAP12-full) continue ;; esac
  check "$name" 0 "Successful compile" "$map" "$name.txt"
  head -n 1 "$work/$name.txt" | grep -q '^2D BSP Tree Version, 1$' && passed=$((passed + 1)) || fail "$name header"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

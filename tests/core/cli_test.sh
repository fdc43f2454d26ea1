#!/usr/bin/env bash
# orvantis-compile end to end: exit codes, messages on stderr, the tree
# written or nothing written.
# Usage: cli_test.sh ORVANTIS-COMPILE SOURCE-DIR
set -uo pipefail
tool=$1
src=$2
# shellcheck source=../common/cli_checks.sh
. "$src/tests/common/cli_checks.sh"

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
  pass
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
check no-such-file 1 $'nowhere.lin: Failed to open input line file\nnowhere.lin: No such file or directory' \
  nowhere.lin t5.txt
mkdir "$work/folder.lin"
check folder-input 1 $'folder.lin:1: Failed to read input line file\nfolder.lin: Is a directory' folder.lin t6.txt

# A failed load leaves an existing output alone.
printf 'keep me\n' >"$work/keep.txt"
check keep-output 1 "missing.lin:5: Segment refers to a missing vertex; emptying list" missing.lin keep.txt
if [ "$(cat "$work/keep.txt")" = "keep me" ]; then pass; else fail "keep-output changed"; fi

# Compile and save failures.
hint_nodes="orvantis-compile: the tree has more nodes than the default pools of 1000 records hold; --pool auto sizes them to fit"
check exhausted 2 $'Out of space for line segments; increase MAX_NUM_LINESEGS\nCompile halted due to error\n'"$hint_nodes" \
  crossing-fans.lin t7.txt
absent exhausted "$work/t7.txt"
printf '0,0,\n40000,0,\n2147483647,0,\n0,1, 8,0, 1\n' >"$work/wide.lin"
check no-16.16-form 3 $'Successful compile\nValue out of 16.16 range; BSP tree not saved' wide.lin t8.txt
absent no-16.16-form "$work/t8.txt"
check device-full 3 $'Successful compile\nFailed to write output BSP file\n/dev/full: No space left on device' \
  room.lin /dev/full
check folder-output 3 $'Successful compile\nFailed to open output BSP file\n.: Is a directory' room.lin .

# Usage.
usage=$'usage: orvantis-compile [--stats] [-q] [--pool N|auto] [--jobs N] [--svg FILE] [--png FILE]\n                        INPUT.LIN OUTPUT.TXT\n       orvantis-compile --help | --version'
check no-arguments 64 "orvantis-compile: an input and an output file are needed"$'\n'"$usage"
check stats-to-stdout 64 "orvantis-compile: --stats cannot be used when the tree goes to standard output"$'\n'"$usage" \
  --stats room.lin -
check unknown-option 64 "orvantis-compile: unknown option --fast"$'\n'"$usage" --fast room.lin x.txt
check flag-value 64 "orvantis-compile: --stats takes no value"$'\n'"$usage" --stats=yes room.lin x.txt
check unknown-short 64 "orvantis-compile: unknown option -x"$'\n'"$usage" -qx room.lin x.txt
check help 0 "" --help
grep -q "Exit status" "$work/out" && pass || fail "help text"
check version 0 "" --version
grep -q "^orvantis-compile [0-9]" "$work/out" && pass || fail "version text"

# Pools. lines V S: a list of V vertices on a row and S segments between
# them, which split nothing.
lines() {
  awk -v v="$1" -v s="$2" 'BEGIN {
    for (i = 0; i < v; i++) printf "%d,0,\n", i
    print "2147483647,0,"
    for (i = 0; i < s; i++) printf "%d,%d, 8,0, 1\n", i % (v - 1), i % (v - 1) + 1
    print "2147483647,0, 0,0, 0" }'
}
lines 995 10 >"$work/v995.lin"
lines 996 10 >"$work/v996.lin"
lines 10 999 >"$work/s999.lin"
lines 10 1000 >"$work/s1000.lin"
lines 15 5 >"$work/v15.lin"
lines 16 5 >"$work/v16.lin"
lines 10 19 >"$work/s19.lin"
lines 10 20 >"$work/s20.lin"
printf '0,0,\n1,0,\nWalls\n' >"$work/heading.lin"
hint_list="orvantis-compile: the list has more vertices or segments than the default pools of 1000 records hold; --pool auto sizes them to fit"
ok="Successful compile"
pool_usage="orvantis-compile: --pool takes auto or a number of records from 6 to 100000000"
usage_row=${usage//$'\n'/\\n}
# name | arguments | exit | stderr (with \n between lines)
while IFS='|' read -r name args code err; do
  # shellcheck disable=SC2086
  check "pool-$name" "$code" "$(printf '%b' "$err")" $args
done <<ROWS
default-995-vertices|v995.lin p1.txt|0|$ok
default-996-vertices|v996.lin p2.txt|1|v996.lin:997: Too many vertices; emptying list\n$hint_list
default-999-segments|s999.lin p3.txt|0|$ok
default-1000-segments|s1000.lin p4.txt|1|s1000.lin:1011: Too many linesegs; emptying list\n$hint_list
default-text-line|heading.lin p5.txt|1|heading.lin:3: Too many vertices; emptying list
pool-20-15-vertices|--pool 20 v15.lin p6.txt|0|$ok
pool-20-16-vertices|--pool 20 v16.lin p7.txt|1|v16.lin:17: Too many vertices; emptying list
pool-20-19-segments|--pool 20 s19.lin p8.txt|0|$ok
pool-20-20-segments|--pool 20 s20.lin p9.txt|1|s20.lin:31: Too many linesegs; emptying list
pool-200-exhausted|--pool 200 crossing-fans.lin p10.txt|2|Out of space for line segments; increase MAX_NUM_LINESEGS\nCompile halted due to error
auto-996-vertices|--pool auto v996.lin p11.txt|0|$ok
auto-1000-segments|--pool auto s1000.lin p12.txt|0|$ok
auto-exhausted-retried|--pool=auto crossing-fans.lin p13.txt|0|$ok
auto-text-line|--pool auto heading.lin p14.txt|1|heading.lin:3: Too many vertices; emptying list
too-small|--pool 5 room.lin p15.txt|64|$pool_usage\n$usage_row
not-a-number|--pool lots room.lin p16.txt|64|$pool_usage\n$usage_row
no-value|room.lin p17.txt --pool|64|orvantis-compile: --pool needs a value\n$usage_row
jobs-zero|--jobs 0 room.lin p18.txt|64|orvantis-compile: --jobs takes a number of threads from 1 to 1024\n$usage_row
ROWS
# The tree does not depend on the pool's size where the list fits.
check pool-room-50 0 "$ok" --pool 50 room.lin p19.txt
same pool-room-50 "$work/p19.txt" "$src/examples/room.txt"
check pool-room-auto 0 "$ok" --pool auto room.lin p20.txt
same pool-room-auto "$work/p20.txt" "$src/examples/room.txt"
check pool-fans-big 0 "$ok" --pool 4000 crossing-fans.lin p30.txt
same pool-fans-auto "$work/p13.txt" "$work/p30.txt"

# Standard input, -q, and an output that is the input.
check stdin 0 "$ok" - p21.txt <"$work/room.lin"
same stdin "$work/p21.txt" "$src/examples/room.txt"
check stdin-auto 0 "$ok" --pool auto - p22.txt <"$work/room.lin"
same stdin-auto "$work/p22.txt" "$src/examples/room.txt"
check stdin-message 1 "<stdin>:5: Segment refers to a missing vertex; emptying list" - p23.txt <"$work/missing.lin"
check quiet 0 "" -q room.lin p24.txt
same quiet "$work/p24.txt" "$src/examples/room.txt"
check quiet-failure 1 "missing.lin:5: Segment refers to a missing vertex; emptying list" -q missing.lin p25.txt
cp "$work/room.lin" "$work/same.lin"
ln -s same.lin "$work/same-link.lin"
for out in same.lin same-link.lin ./same.lin; do
  check "output-is-input-$out" 64 "orvantis-compile: the output $out is the input file"$'\n'"$usage" same.lin "$out"
done
same output-is-input "$work/same.lin" "$work/room.lin"

# Statistics that cannot be written: exit 3 and the reason.
(cd "$work" && "$tool" --stats room.lin p26.txt >/dev/full 2>"$work/err")
code=$?
if [ "$code" -eq 3 ] && [ "$(cat "$work/err")" = $'Successful compile\nFailed to write statistics\n<stdout>: No space left on device' ]; then
  pass
else
  fail "stats-to-full: exit $code, stderr '$(cat "$work/err")'"
fi

# Pictures of the compiled tree, drawn once it is saved.
check pictures 0 "$ok" --svg room.svg --png room.png room.lin p31.txt
same pictures "$work/p31.txt" "$src/examples/room.txt"
grep -q '^<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="821"' "$work/room.svg" &&
  pass || fail "pictures: svg $(head -c 200 "$work/room.svg")"
[ "$(head -c 8 "$work/room.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] && pass ||
  fail "pictures: not a PNG"
check picture-stdout 0 "$ok" --png cross.png cross.lin -
same picture-stdout "$work/out" "$src/examples/cross.txt"
check picture-fails 3 "$ok"$'\nFailed to write picture\nnowhere/room.png: No such file or directory' \
  --png nowhere/room.png room.lin p32.txt
same picture-fails "$work/p32.txt" "$src/examples/room.txt"
check picture-is-input 64 "orvantis-compile: the picture room.lin is the input file"$'\n'"$usage" --svg room.lin room.lin p33.txt
check picture-is-output 64 "orvantis-compile: the picture p34.txt is the output file"$'\n'"$usage" --png p34.txt room.lin p34.txt
absent picture-is-output "$work/p34.txt"
check picture-no-value 64 "orvantis-compile: --svg needs a value"$'\n'"$usage" room.lin p35.txt --svg

# Names are printed with their control characters escaped.
check escaped-name 1 $'no\\x1bwhere\\x0a.lin: Failed to open input line file\nno\\x1bwhere\\x0a.lin: No such file or directory' \
  $'no\x1bwhere\n.lin' p27.txt

# Progress on a terminal: shown in place and cleared at the end; never
# with -q, nor when stderr is a file (every check above).
if command -v script >/dev/null; then
  ORVANTIS_PROGRESS_AFTER_MS=0 script -qec "cd '$work' && '$tool' crossing-fans.lin --pool auto p28.txt" /dev/null >"$work/tty" 2>&1
  if grep -q 'segments placed' "$work/tty" && tr '\r' '\n' <"$work/tty" | grep -q '^ *$'; then
    pass
  else
    fail "progress: $(od -c "$work/tty" | head -n 5)"
  fi
  ORVANTIS_PROGRESS_AFTER_MS=0 script -qec "cd '$work' && '$tool' -q crossing-fans.lin --pool auto p29.txt" /dev/null >"$work/tty" 2>&1
  if [ -s "$work/tty" ]; then fail "progress with -q: $(head -c 200 "$work/tty")"; else pass; fi
else
  echo "note: no script(1) here; progress on a terminal is not tried"
fi

# Real maps load, compile and save: within the default pools, but for
# the three largest whole maps, which need --pool auto; on one thread and
# on several, the same tree.
for map in "$src"/tests/data/freedoom/*.lin; do
  name=$(basename "$map" .lin)
  pool=()
  case $name in *-MAP20-full | *-E1M5-full | *-MAP12-full) pool=(--pool auto) ;; esac
  check "$name" 0 "Successful compile" "${pool[@]}" --jobs 1 "$map" "$name.txt"
  head -n 1 "$work/$name.txt" | grep -q '^2D BSP Tree Version, 1$' && pass || fail "$name header"
  check "$name-jobs" 0 "Successful compile" "${pool[@]}" --jobs 4 "$map" "$name-4.txt"
  same "$name-jobs" "$work/$name-4.txt" "$work/$name.txt"
done

finish

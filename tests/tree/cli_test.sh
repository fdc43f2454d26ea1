#!/usr/bin/env bash
# orvantis-tree end to end: exit codes, messages on stderr and results on
# stdout for each command; every tree the batch compiler makes of the
# project's line lists passes check with its list.
# Usage: cli_test.sh ORVANTIS-TREE ORVANTIS-COMPILE SOURCE-DIR
set -uo pipefail
tool=$(realpath "$1")
compile=$(realpath "$2")
src=$(realpath "$3")
# shellcheck source=../common/cli_checks.sh
. "$src/tests/common/cli_checks.sh"

# stdout NAME EXPECTED: the last run's stdout, exactly.
stdout() {
  if [ "$(cat "$work/out")" = "$2" ]; then pass; else fail "$1: stdout was '$(cat "$work/out")'"; fi
}

cp "$src"/examples/* "$src"/tests/tree/fixtures/* "$work"/

# check: a summary when sound, every problem by line otherwise.
check check-room 0 "" check room.txt room.lin
stdout check-room "room.txt: sound: 5 nodes, 6 vertices, depth 5"
check check-cross-alone 0 "" check cross.txt
stdout check-cross-alone "cross.txt: sound: 3 nodes, 4 vertices, depth 2"
sed '18s/3,5, 1$/5,3, 1/' "$work/hash.txt" >"$work/swapped.txt"
check check-swapped 1 $'swapped.txt:18: Front subtree reaches behind this node\'s line at line 23\nswapped.txt:18: Back subtree reaches in front of this node\'s line at line 21' \
  check swapped.txt hash.lin
stdout check-swapped ""
sed -e '17s/8/9/' -e '22s/3$/x/' "$work/hash.txt" >"$work/two.txt"
check check-by-line 1 $'two.txt:17: Node count does not match the 8 node lines\ntwo.txt:22: Unreadable node line' check two.txt
check check-other-list 1 "$(printf '%s\n' \
  "cross.txt:5: Vertex count differs from the line list's 6" \
  "cross.txt:"{6..9}": Vertex differs from the line list's" \
  "cross.txt:13: Segment "{1..5}" of the line list has no piece in the tree" \
  "cross.txt:"{14..16}": Node is no piece of a segment of the line list")" \
  check cross.txt room.lin

# Files that cannot be read: exit 2 and the system's reason.
check no-tree 2 $'nowhere.txt: Failed to open BSP tree file\nnowhere.txt: No such file or directory' check nowhere.txt
mkdir "$work/folder.txt"
check folder-tree 2 $'folder.txt: Failed to read BSP tree file\nfolder.txt: Is a directory' stats folder.txt
check no-list 2 $'nowhere.lin: Failed to open input line file\nnowhere.lin: No such file or directory' check room.txt nowhere.lin
printf '0,0,\n1,0,\n2147483647,0,\n0,4, 8,0, 1\n' >"$work/missing.lin"
check bad-list 2 "missing.lin:4: Segment refers to a missing vertex; emptying list" check room.txt missing.lin
check escaped-name 2 $'no\\x1bwhere\\x0a.txt: Failed to open BSP tree file\nno\\x1bwhere\\x0a.txt: No such file or directory' \
  check $'no\x1bwhere\n.txt'

# diff: the same tree, and the first line that differs.
cp "$src/examples/room.txt" "$work/room-copy.txt"
check diff-same 0 "" diff room.txt room-copy.txt
stdout diff-same $'room.txt: 5 nodes, 0 splits, depth 5\nroom-copy.txt: 5 nodes, 0 splits, depth 5'
sed '21s/-1,2, 4$/-1,2, 5/' "$work/hash.txt" >"$work/colour.txt"
check diff-changed 1 "" diff hash.txt colour.txt
stdout diff-changed $'hash.txt:21: 6,7, 425984,-131071, 0,21845, -1,2, 4\ncolour.txt:21: 6,7, 425984,-131071, 0,21845, -1,2, 5\nhash.txt: 8 nodes, 4 splits, depth 4\ncolour.txt: 8 nodes, 4 splits, depth 4'
check diff-counts 1 "" diff room.txt cross.txt
stdout diff-counts $'room.txt:5: # vertices:, 6\ncross.txt:5: # vertices:, 4\nroom.txt: 5 nodes, 0 splits, depth 5\ncross.txt: 3 nodes, 1 split, depth 2'
check diff-unreadable 2 "two.txt:17: Node count does not match the 8 node lines"$'\n'"two.txt:22: Unreadable node line" diff hash.txt two.txt

# stats, as text and as JSON.
check stats-hash 0 "" stats hash.txt hash.lin
stdout stats-hash $'nodes: 8\nleaves: 4\ndepth: 4\nmean leaf depth: 3.500\nroot front: 2 nodes, height 2\nroot back: 5 nodes, height 3\nsegments: 4\nsplits: 4'
check stats-json 0 "" stats --json cross.txt
stdout stats-json '{"nodes": 3, "leaves": 2, "depth": 2, "mean_leaf_depth": 2.000, "root_front": {"nodes": 1, "height": 1}, "root_back": {"nodes": 1, "height": 1}}'
sed '19s/4,7, 2$/4,8, 2/' "$work/hash.txt" >"$work/range.txt"
check stats-unsound 1 $'range.txt:19: Child index out of range\nrange.txt:25: Node not reached from the root' stats range.txt

# draw: the picture's format by its name, its size, its safe save.
check draw-svg 0 "" draw --size 300x200 hash.txt hash.svg
grep -q '<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"' "$work/hash.svg" && pass ||
  fail "draw-svg: $(head -c 300 "$work/hash.svg")"
check draw-png 0 "" draw --depth 2 --size 320 room.txt room.PNG
[ "$(head -c 8 "$work/room.PNG" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] && pass ||
  fail "draw-png: not a PNG"
printf 'keep me\n' >"$work/keep.png"
check draw-unsound 1 $'range.txt:19: Child index out of range\nrange.txt:25: Node not reached from the root' draw range.txt keep.png
[ "$(cat "$work/keep.png")" = "keep me" ] && pass || fail "draw-unsound wrote the picture"
check draw-no-folder 3 $'Failed to write picture\nnowhere/room.png: No such file or directory' draw room.txt nowhere/room.png

# The batch compiler draws through the same code: its pictures of a
# compile are those of the tree file it saved.
if "$compile" -q --svg "$work/compiled.svg" --png "$work/compiled.png" "$work/room.lin" "$work/compiled.txt"; then
  check draw-compiled 0 "" draw compiled.txt drawn.png
  check draw-compiled-svg 0 "" draw compiled.txt drawn.svg
  for f in png svg; do
    cmp -s "$work/compiled.$f" "$work/drawn.$f" && pass || fail "compiled.$f differs from drawn.$f"
  done
else
  fail "orvantis-compile --svg --png failed"
fi

usage=$'usage: orvantis-tree check TREE [LIST.LIN]\n       orvantis-tree diff A B\n       orvantis-tree stats [--json] TREE [LIST.LIN]\n       orvantis-tree draw [--size W[xH]] [--depth N] TREE OUT.svg|OUT.png\n       orvantis-tree --help | --version'
while IFS='|' read -r name args why; do
  # shellcheck disable=SC2086
  check "usage-$name" 64 "orvantis-tree: $why"$'\n'"$usage" $args
done <<'EOF2'
no-command||a command is needed
unknown-command|frob room.txt|unknown command frob
check-nothing|check|check takes a tree file and, optionally, its line list
check-too-many|check a b c|check takes a tree file and, optionally, its line list
unknown-option|stats --fast room.txt|unknown option --fast
diff-one|diff room.txt|diff takes two tree files
size-zero|draw --size 0 room.txt a.png|--size takes W or WxH, each from 1 to 8192
size-word|draw --size=big room.txt a.png|--size takes W or WxH, each from 1 to 8192
size-missing|draw room.txt a.png --size|--size needs a value
json-value|stats --json=all room.txt|--json takes no value
unknown-short|stats -x room.txt|unknown option -x
depth-zero|draw --depth 0 room.txt a.png|--depth takes a whole number from 1
gif|draw room.txt a.gif|the picture's name must end in .svg or .png
over-itself|draw hash.txt hash.txt.svg hash.txt.svg|draw takes a tree file and a picture to write
EOF2
cp "$work/hash.txt" "$work/tree.svg"
check over-tree 64 "orvantis-tree: the picture would replace the tree file"$'\n'"$usage" draw tree.svg tree.svg
check help 0 "" --help
grep -q "^Exit status" "$work/out" && pass || fail "help text"
check version 0 "" --version
grep -q "^orvantis-tree [0-9]" "$work/out" && pass || fail "version text"

# Every list the batch compiler's tests compile (the largest map, which
# takes seconds, aside): its tree passes check with the list.
for list in "$src"/examples/*.lin "$src"/tests/fixtures/*.lin "$src"/tests/data/freedoom/*.lin \
  "$src"/tests/tree/fixtures/*.lin; do
  name=$(basename "$list" .lin)
  case $name in *-MAP12-full) continue ;; esac
  if ! "$compile" -q --pool auto "$list" "$work/$name-compiled.txt" 2>"$work/err"; then
    fail "$name: did not compile: $(cat "$work/err")"
    continue
  fi
  check "compiled-$name" 0 "" check "$name-compiled.txt" "$list"
done

finish

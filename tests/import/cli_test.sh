#!/usr/bin/env bash
# orvantis-import end to end: files and standard output, exit codes and
# messages, on a WAD made here and, when installed, the Freedoom WADs.
# Usage: cli_test.sh ORVANTIS-IMPORT ORVANTIS-COMPILE SOURCE-DIR FREEDOOM-DIR
set -uo pipefail
tool=$1
compile=$2
src=$3
freedoom=$4
# shellcheck source=../common/cli_checks.sh
. "$src/tests/common/cli_checks.sh"

# Little-endian fields, and a PWAD of NAME=FILE lumps.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
make_wad() {
  local out=$1 offset=12 spec size
  shift
  : >"$out.data"
  : >"$out.dir"
  for spec in "$@"; do
    size=$(wc -c <"${spec#*=}")
    cat "${spec#*=}" >>"$out.data"
    { le32 $offset; le32 "$size"; printf '%-8.8s' "${spec%%=*}" | tr ' ' '\0'; } >>"$out.dir"
    offset=$((offset + size))
  done
  { printf PWAD; le32 $#; le32 $offset; cat "$out.data" "$out.dir"; } >"$out"
  rm -f "$out.data" "$out.dir"
}

# A triangle: three vertices and an unused fourth, three linedefs, the
# last without a right side.
lumps=$work/lumps
mkdir "$lumps"
{ le16 0; le16 0; le16 64; le16 0; le16 999; le16 999; le16 0; le16 -64; } >"$lumps/vertexes"
for line in "0 1 0" "1 3 0" "3 0 65535"; do
  set -- $line
  le16 "$1"; le16 "$2"; le16 0; le16 0; le16 0; le16 "$3"; le16 65535
done >"$lumps/linedefs"
{ le16 0; le16 0; printf '%-24s' - | tr ' ' '\0'; le16 2; } >"$lumps/sidedefs"
for height in "0 128" "8 96" "-16 72"; do
  set -- $height
  le16 "$1"; le16 "$2"; printf 'FLAT1\0\0\0FLAT2\0\0\0'; le16 160; le16 0; le16 0
done >"$lumps/sectors"
: >"$lumps/empty"
map=(THINGS="$lumps/empty" LINEDEFS="$lumps/linedefs" SIDEDEFS="$lumps/sidedefs" VERTEXES="$lumps/vertexes"
  SECTORS="$lumps/sectors")
make_wad "$work/tri.wad" E1M1="$lumps/empty" "${map[@]}"
printf '0,0,\n64,0,\n0,-64,\n2147483647,0,\n0,1, 72,-16, 2\n1,2, 72,-16, 2\n2,0, 0,0, 0\n2147483647,0, 0,0, 0\n' \
  >"$work/tri.golden"

# Written to the current folder, to a folder, to stdout.
check current-folder 0 "" tri.wad
same current-folder "$work/E1M1.lin" "$work/tri.golden"
mkdir "$work/maps"
check to-folder 0 "" tri.wad -o maps
same to-folder "$work/maps/E1M1.lin" "$work/tri.golden"
check to-stdout 0 "" tri.wad e1m1 -
same to-stdout "$work/out" "$work/tri.golden"
check list 0 "" --list tri.wad
[ "$(cat "$work/out")" = "E1M1: 3 vertices, 3 linedefs (Doom)" ] && pass || fail "list: $(cat "$work/out")"

# The compiler takes what the tool writes.
(cd "$work" && "$compile" E1M1.lin E1M1.txt 2>"$work/err")
[ $? -eq 0 ] && [ "$(cat "$work/err")" = "Successful compile" ] && pass ||
  fail "compile: $(cat "$work/err")"

# Output that cannot be written.
check no-such-folder 1 "nowhere/E1M1.lin: No such file or directory" tri.wad -o nowhere
for args in "tri.wad E1M1 -" "--list tri.wad"; do
  # shellcheck disable=SC2086
  (cd "$work" && "$tool" $args >/dev/full 2>"$work/err")
  code=$?
  [ $code -eq 1 ] && [ "$(cat "$work/err")" = "<stdout>: No space left on device" ] &&
    pass || fail "stdout-full $args: exit $code, $(cat "$work/err")"
done

# Files that are no WAD, or cannot be read.
check no-such-wad 2 "nowhere.wad: No such file or directory" nowhere.wad
mkdir "$work/folder.wad"
check folder-wad 2 "folder.wad: Is a directory" folder.wad
mkfifo "$work/fifo.wad"
check fifo-wad 2 "fifo.wad: not a regular file" fifo.wad
check not-a-wad 1 "tri.golden: not a WAD file (no IWAD or PWAD signature)" tri.golden
check escaped-name 2 'bad\x0aname\x1b.wad: No such file or directory' $'bad\nname\e.wad'

# A damaged map beside a sound one: the sound one is written.
make_wad "$work/two.wad" E1M1="$lumps/empty" "${map[@]}" E1M2="$lumps/empty" THINGS="$lumps/empty" \
  SIDEDEFS="$lumps/sidedefs" VERTEXES="$lumps/vertexes"
mkdir "$work/two"
check one-damaged 1 "two.wad: E1M2: LINEDEFS: missing from the map" two.wad -o two
same one-damaged "$work/two/E1M1.lin" "$work/tri.golden"
absent one-damaged "$work/two/E1M2.lin"

# Usage.
usage=$'usage: orvantis-import [--list] WAD [MAP...] [-o DIR | -]\n       orvantis-import --help | --version'
check no-arguments 64 "orvantis-import: a WAD file is needed"$'\n'"$usage"
check stdout-two-maps 64 "orvantis-import: - writes one map: name exactly one MAP"$'\n'"$usage" two.wad E1M1 E1M2 -
check stdout-no-map 64 "orvantis-import: - writes one map: name exactly one MAP"$'\n'"$usage" two.wad -
check stdout-and-folder 64 "orvantis-import: -o and - cannot be used together"$'\n'"$usage" tri.wad E1M1 - -o maps
check list-and-folder 64 "orvantis-import: --list writes no line list: no -o or -"$'\n'"$usage" --list tri.wad -o maps
check wad-from-stdin 64 "orvantis-import: the WAD must be a file, not standard input"$'\n'"$usage" - E1M1
check unknown-option 64 "orvantis-import: unknown option --fast"$'\n'"$usage" --fast tri.wad
check missing-value 64 "orvantis-import: -o needs a value"$'\n'"$usage" tri.wad -o
check flag-value 64 "orvantis-import: --list takes no value"$'\n'"$usage" --list=all tri.wad
check unknown-short 64 "orvantis-import: unknown option -l"$'\n'"$usage" --output=maps -l tri.wad
check help 0 "" --help
grep -q "^Exit status" "$work/out" && pass || fail "help text"
check version 0 "" --version
grep -q "^orvantis-import [0-9]" "$work/out" && pass || fail "version text"

# The Freedoom WADs: every map written, the kept ones byte for byte.
if [ -f "$freedoom/freedoom1.wad" ] && [ -f "$freedoom/freedoom2.wad" ]; then
  for wad in freedoom1 freedoom2; do
    mkdir "$work/$wad"
    check "$wad" 0 "" "$freedoom/$wad.wad" -o "$wad"
    for kept in "$src"/tests/data/freedoom/"$wad"-*-full.lin; do
      name=${kept##*/"$wad"-}
      same "$wad ${name%-full.lin}" "$work/$wad/${name%-full.lin}.lin" "$kept"
    done
  done
  [ "$(ls "$work/freedoom1" | wc -l)" -eq 36 ] && [ "$(ls "$work/freedoom2" | wc -l)" -eq 32 ] &&
    pass || fail "freedoom map counts"
  check freedoom-stdout 0 "" "$freedoom/freedoom1.wad" E1M1 -
  same freedoom-stdout "$work/out" "$src/tests/data/freedoom/freedoom1-E1M1-full.lin"
else
  echo "SKIP: the Freedoom part: $freedoom/freedoom1.wad or freedoom2.wad is missing (Debian package freedoom)"
fi

finish

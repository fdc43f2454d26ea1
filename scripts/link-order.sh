#!/usr/bin/env bash
# Writes tools/build/link-order.txt: the functions that typical runs of the
# command-line programs execute and the constant data they read, for the
# linker to lay out together. A short run spends a good part of its time
# mapping the program's pages, sixteen at a time around each one it
# touches; with what it uses side by side it maps about a hundred fewer.
#
# Usage: scripts/link-order.sh BUILD
#   BUILD  a Release build folder with the static tools
# Needs valgrind (each run is traced instruction by instruction, the short
# ones access by access) and, for the string functions that the C library
# picks for this processor at start, gdb. Names that a later C library
# lacks are skipped by the linker.
set -euo pipefail

build=$(cd "${1:?usage: scripts/link-order.sh BUILD}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/../shared/data
compile=$build/tools/orvantis-compile/orvantis-compile
tree=$build/tools/orvantis-tree/orvantis-tree
out=$root/tools/build/link-order.txt
for tool in valgrind gdb nm readelf python3; do
  command -v "$tool" >/dev/null || { echo "link-order.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$compile" ] && [ -x "$tree" ] || { echo "link-order.sh: no static tools in $build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# names_of BINARY callgrind|lackey TRACE: the names of the program's
# symbols that hold the addresses in TRACE: callgrind's instructions, or
# lackey's instructions and accesses.
names_of() {
  python3 - "$@" <<'PY'
import bisect, re, subprocess, sys
binary, tool, trace = sys.argv[1:4]
symbols = []
for line in subprocess.run(["nm", "-n", "-S", binary], capture_output=True, text=True, check=True).stdout.splitlines():
    f = line.split()
    if len(f) == 4:
        symbols.append((int(f[0], 16), int(f[1], 16), f[3], f[2] in "tTwWi"))
    elif len(f) == 3 and f[1] in "tTdDbBrR":
        symbols.append((int(f[0], 16), 0, f[2], f[1] in "tT"))
symbols.sort()
# A symbol without a size (start-up code, mostly) reaches to the next.
for i, (start, size, name, code) in enumerate(symbols):
    if size == 0:
        later = [s[0] for s in symbols[i + 1:i + 8] if s[0] > start]
        symbols[i] = (start, (later[0] - start) if later else 1, name, code)
starts = [s[0] for s in symbols]
by_address = {}
for start, size, name, code in symbols:
    by_address.setdefault(start, []).append(name)
header = subprocess.run(["readelf", "-h", binary], capture_output=True, text=True, check=True).stdout
entry = int(header.split("Entry point address:")[1].split()[0], 16)
# Callgrind gives addresses in the program; lackey where it was loaded,
# found from its first instruction, the entry point.
base, seen = (0 if tool == "callgrind" else None), set()
for line in open(trace):
    m = re.match(r"^(I|0x| [LSM]) *([0-9a-f]+)", line)
    if not m:
        continue
    a = int(m.group(2), 16)
    if base is None:
        if m.group(1) != "I":
            continue
        base = a - entry
    seen.add(a - base)
# The name of a function that several local symbols share would bring
# all their sections, some of them large; that of a datum, a few bytes.
count = {}
for start, size, name, code in symbols:
    if code:
        count[name] = count.get(name, 0) + 1
found = set()
for a in seen:
    i = bisect.bisect_right(starts, a) - 1
    if i >= 0 and a < symbols[i][0] + symbols[i][1]:
        found.update(n for n in by_address[symbols[i][0]] if count.get(n, 0) <= 1)
print("\n".join(sorted(found)))
PY
}

# Runs a command and writes its exit status to FILE, for a run whose
# status a process substitution would lose.
noting() {
  local file=$1
  shift
  "$@" && echo 0 >"$file" || echo $? >"$file"
}

# Stops the script when the traced run NAME failed: its trace holds only
# part of what it should.
ran() {
  local status
  status=$(cat "$work/$1.status" 2>/dev/null || echo "no status")
  [ "$status" = 0 ] || { echo "link-order.sh: the traced $1 run failed ($status)" >&2; exit 1; }
}

# One run: the functions it executes; with data, what it reads too, from
# lackey, which is too slow for a long run.
trace() {
  local name=$1 what=$2 binary=$3
  shift 3
  if [ "$what" = data ]; then
    names_of "$binary" lackey <(noting "$work/$name.status" \
      valgrind --tool=lackey --trace-mem=yes --log-fd=3 "$binary" "$@" 3>&1 >/dev/null 2>&1)
    ran "$name"
  else
    noting "$work/$name.status" valgrind -q --tool=callgrind --dump-instr=yes --compress-pos=no \
      --compress-strings=no --callgrind-out-file="$work/$name.out" "$binary" "$@" >/dev/null 2>&1
    ran "$name"
    names_of "$binary" callgrind "$work/$name.out"
  fi
}

# The string functions that the C library chose on this processor: the
# traced runs see valgrind's processor, which may choose others.
chosen() {
  gdb -batch -ex 'break main' -ex 'run --version' -ex 'x/64a &_GLOBAL_OFFSET_TABLE_' "$compile" 2>/dev/null |
    grep -oE '<__[a-z0-9_]+>' | tr -d '<>' || true
}

# A tree to check, and an output to overwrite, as a rebuild does.
"$compile" -q --pool auto "$data/freedoom2-MAP01-crop900.lin" "$work/crop.txt"
cp "$work/crop.txt" "$work/again.txt"
# The short runs' names first: they gain the most from a compact layout.
{
  trace version data "$compile" --version
  trace crop data "$compile" -q "$data/freedoom2-MAP01-crop900.lin" "$work/again.txt"
  chosen
  # Taken by chance: a byte of the temporary file's random name below 16
  # is padded, from a table of zeroes.
  printf '%s\n' _IO_padn zeroes
} | sort -u >"$work/short"
{
  trace check data "$tree" check "$work/crop.txt" "$data/freedoom2-MAP01-crop900.lin"
  trace whole code "$compile" -q --pool auto "$data/freedoom2-MAP12-full.lin" "$work/map12.txt"
} | sort -u | { grep -vxF -f "$work/short" || true; } >"$work/long"
{
  echo "# The functions and constant data that typical runs of the command-line"
  echo "# programs use, laid out together by the linker, the short runs' first;"
  echo "# made by scripts/link-order.sh."
  cat "$work/short" "$work/long"
} >"$out"
echo "link-order.sh: $(($(wc -l <"$out") - 3)) names in $out"

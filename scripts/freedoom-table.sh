#!/usr/bin/env bash
# Compares ORVANTIS's trees with glBSP's on every map of the Freedoom WADs
# and writes the table docs/freedoom-table.md.
#
# For each map: orvantis-import writes its line list, orvantis-compile
# --pool auto --stats compiles it; glBSP builds nodes (no REJECT) for a
# PWAD holding that map alone, and scripts/wad-map.py reads its splits and
# depth from the nodes it wrote.
#
# Usage: scripts/freedoom-table.sh [BUILD-DIR]     (default: build)
#   FREEDOOM_DIR  where freedoom1.wad and freedoom2.wad are (/usr/share/games/doom)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
wads=${FREEDOOM_DIR:-/usr/share/games/doom}
import=$build/tools/orvantis-import/orvantis-import
compile=$build/tools/orvantis-compile/orvantis-compile
table=$root/docs/freedoom-table.md

for tool in "$import" "$compile"; do
  [ -x "$tool" ] || { echo "freedoom-table: $tool is missing: build first" >&2; exit 1; }
done
command -v glbsp >/dev/null || { echo "freedoom-table: glbsp is missing: scripts/install-deps.sh test" >&2; exit 1; }
for wad in freedoom1 freedoom2; do
  [ -f "$wads/$wad.wad" ] || { echo "freedoom-table: $wads/$wad.wad is missing (Debian package freedoom)" >&2; exit 1; }
done
if ! "$compile" --help | grep -q -- '--pool'; then
  echo "freedoom-table: $compile has no --pool option, which the whole maps need" >&2
  exit 1
fi

work=$(mktemp -d)
out=
trap 'rm -rf "$work"; [ -z "$out" ] || rm -f "$out"' EXIT

version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }
stat_of() { sed -n "s/^$1: *\([0-9.]*\).*/\1/p" "$work/stats"; }

# least_ms LOG CMD...: runs CMD three times, its output to LOG, and prints
# the least wall time of a whole run in milliseconds, to a tenth, so that
# one slow start does not make a small map's figure. Fails as CMD fails.
least_ms() {
  local log=$1 best= start us
  shift
  for _ in 1 2 3; do
    start=${EPOCHREALTIME/./}
    "$@" >"$log" 2>&1 || return 1
    us=$((${EPOCHREALTIME/./} - start))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  printf '%d.%d\n' $((best / 1000)) $((best % 1000 / 100))
}

# glbsp_run_ms WAD WHAT: builds WAD's nodes (no REJECT) into nodes.wad and
# prints the milliseconds the whole run took; a failure names WHAT.
glbsp_run_ms() {
  least_ms "$work/glbsp.log" glbsp -q -xr -xp "$1" -o "$work/nodes.wad" || {
    echo "freedoom-table: $2: glbsp failed: $(tail -n 5 "$work/glbsp.log")" >&2
    return 1
  }
}

rows=()
for wad in freedoom1 freedoom2; do
  for map in $("$import" --list "$wads/$wad.wad" | cut -d: -f1); do
    echo "== $wad $map" >&2
    "$import" "$wads/$wad.wad" "$map" -o "$work"

    run_ms=$(least_ms "$work/stats" "$compile" --pool auto --stats "$work/$map.lin" "$work/$map.txt") || {
      echo "freedoom-table: $wad $map: orvantis-compile failed: $(cat "$work/stats")" >&2
      exit 1
    }

    python3 "$root/scripts/wad-map.py" extract "$wads/$wad.wad" "$map" "$work/map.wad"
    glbsp_ms=$(glbsp_run_ms "$work/map.wad" "$wad $map")
    read -r glbsp_splits glbsp_depth < <(python3 "$root/scripts/wad-map.py" stats "$work/nodes.wad" "$map")

    # The same walls as ORVANTIS sees them: each segment a one-sided line.
    python3 "$root/scripts/wad-map.py" from-lin "$work/$map.lin" "$work/walls.wad"
    walls_ms=$(glbsp_run_ms "$work/walls.wad" "$wad $map, the walls")

    rows+=("| $wad $map | $(stat_of segments) | $(stat_of splits) | $glbsp_splits | $(stat_of depth) | $glbsp_depth \
| $(stat_of 'compile time') | $run_ms | $glbsp_ms | $walls_ms |")
    rm -f "$work/$map.lin" "$work/$map.txt"
  done
done

# Written beside the table and renamed over it, so a failed run leaves the
# old table whole.
out=$(mktemp "$root/docs/.freedoom-table.XXXXXX")
{
  echo "# ORVANTIS and glBSP on the Freedoom maps"
  echo
  echo "Made by \`scripts/freedoom-table.sh\` on $(date -u +%Y-%m-%d): Freedoom $(version_of freedoom),"
  echo "glBSP $(version_of glbsp), $(nproc) processors ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1))."
  echo
  echo "The two build different trees from the same walls. ORVANTIS gives every"
  echo "linedef one segment (its front side) and makes each segment a node; glBSP"
  echo "gives each side of a linedef a seg and ends its tree in convex subsectors."
  echo
  echo "| Column | Meaning |"
  echo "|---|---|"
  echo "| Linedefs | segments in the line list \`orvantis-import\` writes: one a linedef |"
  echo "| ORVANTIS splits | segments cut in two while compiling (\`orvantis-compile --stats\`) |"
  echo "| glBSP splits | pieces of linedef front sides in glBSP's SEGS lump beyond one a linedef |"
  echo "| ORVANTIS depth | nodes on the longest path from the root to a leaf (\`--stats\`) |"
  echo "| glBSP depth | nodes on the longest path from the root to a subsector in its NODES lump |"
  echo "| ORVANTIS compile ms | the compile alone, as \`--stats\` reports it, with the default \`--jobs\` (one thread a processor) |"
  echo "| ORVANTIS run ms | the whole \`orvantis-compile --pool auto --stats\` process: read, compile, save; the least of three runs |"
  echo "| glBSP run ms | the whole \`glbsp -q -xr -xp\` process on a PWAD of the map alone: read, GL and normal nodes, BLOCKMAP, save (no REJECT); the least of three runs |"
  echo "| glBSP walls ms | the same on the walls ORVANTIS compiles, each segment a one-sided line (\`scripts/wad-map.py from-lin\`) |"
  echo
  echo "| Map | Linedefs | ORVANTIS splits | glBSP splits | ORVANTIS depth | glBSP depth | ORVANTIS compile ms | ORVANTIS run ms | glBSP run ms | glBSP walls ms |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${rows[@]}"
} >"$out"
chmod 644 "$out"
mv "$out" "$table"
echo "Wrote $table" >&2

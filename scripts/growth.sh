#!/usr/bin/env bash
# How a whole compile grows with the list's length: the room lists of
# 10,000 to 100,000 segments and E1M1 tiled 1 by 1 to 8 by 8, timed in
# rounds (each round every size once, so that a slow spell of a shared
# machine falls on all sizes alike), fitted as time ~ n^k from the
# fastest and from the median run of each size.
#
# The records partitioned over a compile (list_records: every node's
# list) are fitted too: the work follows them, so the time's exponent
# less theirs is what the caches cost as the lists outgrow them.
#
# Usage: scripts/growth.sh [BUILD-DIR] [ROUNDS] [JOBS]
#   BUILD-DIR  a build with ORVANTIS_BENCH on (default: build)
#   ROUNDS     default 5
#   JOBS       1 for one thread, 0 for every core (default 0)
# Pin it to two cores with: taskset -c 0,1 scripts/growth.sh ...
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ -d "${1:-$root/build}" ] || { echo "growth: no build folder ${1:-$root/build}" >&2; exit 1; }
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
jobs=${3:-0}
bench=$build/bench/select_bench
[ -x "$bench" ] || { echo "growth: $bench is missing: configure with -DORVANTIS_BENCH=ON and build" >&2; exit 1; }
case $rounds in ''|*[!0-9]*) echo "growth: ROUNDS is a number" >&2; exit 64 ;; esac
case $jobs in 0|1) ;; *) echo "growth: JOBS is 1 or 0" >&2; exit 64 ;; esac
command -v python3 >/dev/null || { echo "growth: python3 is missing" >&2; exit 1; }

runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
for round in $(seq "$rounds"); do
  echo "growth: round $round of $rounds" >&2
  "$bench" --benchmark_filter="^BM_(Rooms|TiledE1M1)/[0-9]+/$jobs\$" --benchmark_format=json \
    >"$runs/$round.json" 2>/dev/null
done

python3 - "$runs" "$jobs" <<'EOF'
import glob, json, math, statistics, sys

def fit(ns, values):
    xs = [math.log(n) for n in ns]
    ys = [math.log(v) for v in values]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)

threads = "one thread" if sys.argv[2] == "1" else "every core it may use"
times, counters = {}, {}
for path in sorted(glob.glob(sys.argv[1] + "/*.json")):
    for b in json.load(open(path))["benchmarks"]:
        family, size = b["name"].split("/")[:2]
        key = (family, int(size))
        times.setdefault(key, []).append(b["real_time"])
        counters[key] = b

for family, label in (("BM_Rooms", "room lists"), ("BM_TiledE1M1", "E1M1 tiled")):
    keys = sorted((k for k in times if k[0] == family), key=lambda k: counters[k]["segments"])
    if len(keys) < 2:
        continue
    ns = [counters[k]["segments"] for k in keys]
    fastest = [min(times[k]) for k in keys]
    median = [statistics.median(times[k]) for k in keys]
    records = [counters[k]["list_records"] for k in keys]
    print(f"{label}, on {threads}, {len(times[keys[0]])} runs each")
    print(f"  {'segments':>9} {'fastest ms':>11} {'median ms':>10} {'list records':>13} {'ns/record':>10}")
    for n, f, m, r in zip(ns, fastest, median, records):
        print(f"  {int(n):>9} {f:>11.1f} {m:>10.1f} {int(r):>13} {f * 1e6 / r:>10.1f}")
    print(f"  time ~ n^{fit(ns, fastest):.2f} (fastest), n^{fit(ns, median):.2f} (median);"
          f" list records ~ n^{fit(ns, records):.2f}")
EOF

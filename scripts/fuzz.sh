#!/usr/bin/env bash
# Builds the fuzz targets with clang 14 under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs each for a bounded time from the seed
# corpus and fails on any finding. Findings are left in the build folder;
# keep each as a file in tests/fuzz/regressions/, which the suite replays.
#
# Usage: scripts/fuzz.sh [TARGET...]      (default: reader scan compile visible tree select)
#   FUZZ_SECONDS  time per target (60)
#   FUZZ_BUILD    build folder (build-fuzz in the source folder)
#   FUZZ_KEEP     1 keeps each target's corpus from the last run
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader scan compile visible tree select)

# One run at a time in a build folder: the runs share its corpus folders.
mkdir -p "$build"
exec 9>"$build/fuzz.lock"
flock 9

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTIS_WERROR=ON \
  -DORVANTIS_FUZZ=ON -DORVANTIS_SANITIZE=ON -DORVANTIS_QT=OFF -DORVANTIS_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

# One seed folder: the examples and their trees, the tree fixtures, the
# real maps with their licence, the fixtures, the hand-made malformed files
# and every earlier finding.
work=$build/fuzz-run
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
shopt -s nullglob
for f in "$root"/examples/*.lin "$root"/examples/*.txt "$root"/tests/tree/fixtures/* "$root"/tests/data/freedoom/*.lin \
  "$root"/tests/data/freedoom/FREEDOOM-COPYRIGHT.txt "$root"/tests/fixtures/*.lin \
  "$root"/tests/stress/*.lin "$root"/tests/fuzz/corpus/* "$root"/tests/fuzz/regressions/*; do
  cp "$f" "$seeds/"
done
seed_count=$(find "$seeds" -type f | wc -l)

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The reader and the compile need room for a thousand records; the
# scanner needs no long inputs, a visible compile draws every step, and
# selection compiles twice, once beside its quadratic model (its decoded
# lists fit in 4096 bytes).
max_len() { case "$1" in scan | visible | select) echo 4096 ;; *) echo 32768 ;; esac; }

# The targets run side by side, each with its own corpus and log.
pids=()
for t in "${targets[@]}"; do
  corpus=$work/$t/corpus
  [ "${FUZZ_KEEP:-0}" = 1 ] || rm -rf "$corpus"
  rm -rf "$work/$t/findings"
  mkdir -p "$corpus" "$work/$t/findings"
  echo "== fuzz_$t: ${seconds}s from $seed_count seeds"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
    -rss_limit_mb=2048 -dict="$root/tests/fuzz/line-list.dict" -artifact_prefix="$work/$t/findings/" \
    -print_final_stats=1 "$corpus" "$seeds" >"$work/$t/fuzz.log" 2>&1 &
  pids+=($!)
done

summary=()
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$work/$t/fuzz.log
  status=0
  wait "${pids[$i]}" || status=$?
  echo "== fuzz_$t"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^Done |^stat::|ERROR|SUMMARY|check failed|runtime error' "$log" || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  corp=$(sed -n 's/^#[0-9]*[[:space:]]*DONE .*corp: \([^ ]*\).*/\1/p' "$log")
  added=$(find "$work/$t/corpus" -type f | wc -l)
  findings=$(find "$work/$t/findings" -type f | wc -l)
  summary+=("$(printf '%-8s %10s runs %5s s %7s/s  corpus %-13s new %5s  findings %s' \
    "$t" "${runs:-?}" "${time:-?}" "${rate:-?}" "${corp:-?}" "$added" "$findings")")
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "fuzz_$t found a fault (exit $status); log: $log" >&2
    find "$work/$t/findings" -type f -exec echo "  finding: {}" \; >&2
  fi
done

echo "== fuzzing summary ($seed_count seeds; corpus: units/size at the end; new: units this run added)"
printf '%s\n' "${summary[@]}"
exit "$failed"

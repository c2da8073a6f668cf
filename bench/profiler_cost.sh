#!/usr/bin/env bash
# The frame profiler's cost when off, side by side: builds profiler_bench (spans compiled in) and
# profiler_bench_without (spans compiled out), then runs them in turns, ROUNDS times each (the
# machine's load drifts; turns keep both under the same drift), and prints each row's median.
# Usage: bench/profiler_cost.sh [build-dir] [rounds]   (needs a display: scripts/with-display.sh)
set -euo pipefail
BUILD="${1:-build}"
ROUNDS="${2:-5}"
cmake --build "$BUILD" -j2 --target profiler_bench profiler_bench_without >/dev/null
out=$(mktemp -d)
for r in $(seq "$ROUNDS"); do
  for b in profiler_bench profiler_bench_without; do
    "$BUILD/bench/$b" --benchmark_format=csv 2>/dev/null | grep '^"BM_' >>"$out/$b.csv" || true
  done
done
# name, label and real time per row; the median over the rounds.
for b in profiler_bench profiler_bench_without; do
  awk -F, '{ key = $1 " [" $8 "]"; t[key] = t[key] " " $3 } END { for (k in t) print k, t[k] }' "$out/$b.csv"
done | while read -r line; do
  name="${line%%]*}]"
  values=$(echo "${line#*]}" | tr ' ' '\n' | grep -v '^$' | sort -g)
  n=$(echo "$values" | wc -l)
  median=$(echo "$values" | sed -n "$(( (n + 1) / 2 ))p")
  printf '%-60s %10.1f us (median of %d)\n' "$name" "$median" "$n"
done | sort
rm -rf "$out"

#!/usr/bin/env bash
# The frame profiler's cost when off, side by side: builds profiler_bench (spans compiled in) and
# profiler_bench_without (spans compiled out), then runs them in turns, ROUNDS times each (the
# machine's load drifts; turns keep both under the same drift), and prints each row's median CPU
# time; the raw baseline row is printed once per binary.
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
# Per row (binary, name, label): the median CPU time over the rounds (CPU time, not real time: on
# a shared machine waiting for the processor is not the code's cost).
for b in profiler_bench profiler_bench_without; do
  awk -F, -v bin="$b" '{ key = $1 " " $8; gsub(/"/, "", key); t[key] = t[key] " " $4 } END { for (k in t) print k "|" t[k] }' "$out/$b.csv"
done | while IFS='|' read -r name times; do
  values=$(echo "$times" | tr ' ' '\n' | grep -v '^$' | sort -g)
  n=$(echo "$values" | wc -l)
  median=$(echo "$values" | sed -n "$(( (n + 1) / 2 ))p")
  printf '%-62s %10.1f us CPU (median of %d)\n' "$name" "$median" "$n"
done | sort
rm -rf "$out"

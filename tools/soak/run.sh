#!/usr/bin/env bash
# Soak run: the engine runs the scripted scene of tools/soak/lua for a number of minutes (60 by
# default) while this script records, every minute, the process's resident memory next to the
# scene's own report (fixed steps so far, Lua memory of the driver's state) and the stack depth of
# that state (the "Stack:" line of the error block the driver raises once a minute).
# Usage: tools/soak/run.sh [minutes] [output-folder] [fixed-steps]   (output outside the
# repository; default /tmp/orv-soak; the run also lasts until that many fixed steps were run,
# 400000 by default). Needs a built engine (build/orv, or $ORV_BINARY). Runs niced.
# Results: OUT/soak.tsv (one row a minute, written as the run goes), OUT/console.log,
# OUT/stderr.log.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
MINUTES="${1:-60}"
STEPS="${3:-400000}"
OUT="$(mkdir -p "${2:-/tmp/orv-soak}" && cd "${2:-/tmp/orv-soak}" && pwd)"
BIN="${ORV_BINARY:-$ROOT/build/orv}"
GAME="$OUT/game"

rm -rf "$GAME"
mkdir -p "$GAME/lua/components"
cp "$ROOT/tools/soak/lua/scene.lua" "$GAME/lua/"
cp "$ROOT"/tools/soak/lua/components/*.lua "$GAME/lua/components/"
for dir in fonts sounds; do ln -sfn "$ROOT/game/$dir" "$GAME/$dir"; done
cat > "$GAME/lua/settings.lua" <<SETTINGS
width = 160
height = 120
windowname = "orv soak"
fov = 70
meshDir = "$ROOT/game/meshes/"
texDir = "$ROOT/game/textures/"
shaderDir = "$ROOT/game/shaders/"
sndDir = "$ROOT/game/sounds/"
fullscreen = 0
vsync = 0
SETTINGS

# A copy of the binary: rebuilding the tree during the run must not change what runs.
cp "$BIN" "$OUT/orv"
cd "$GAME"
rm -f "$OUT/pid"
SOAK_MINUTES="$MINUTES" SOAK_STEPS="$STEPS" LP_NUM_THREADS=1 nice -n 10 "$ROOT/scripts/with-display.sh" \
  sh -c 'echo $$ > "$0/pid"; exec "$1"' "$OUT" "$OUT/orv" > "$OUT/console.log" 2> "$OUT/stderr.log" &
RUNNER=$!
for _ in $(seq 100); do [ -s "$OUT/pid" ] && break; sleep 0.1; done
PID="$(cat "$OUT/pid")"

# One row a minute: the process's resident memory now, and the scene's latest report with the
# stack depth printed right after it.
printf 'elapsed_s\trss_kB\tminute\tsteps\tframes\tspawned\tlua_kB\tlua_stack\n' > "$OUT/soak.tsv"
START=$(date +%s)
sample() {
  local rss report stack
  rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status" 2>/dev/null || true)"
  report="$(grep '^\[soak\]' "$OUT/console.log" | tail -n 1 | sed 's/^\[soak\] //; s/[a-zA-Z]*=//g' || true)"
  stack="$(grep '^Stack: ' "$OUT/console.log" | tail -n 1 | sed 's/^Stack: //' || true)"
  [ -n "$report" ] || report="- - - - -"
  printf '%s\t%s\t%s\t%s\n' "$(( $(date +%s) - START ))" "${rss:--}" "$(echo $report | tr ' ' '\t')" "${stack:--}" \
    >> "$OUT/soak.tsv"
}
sample
sleep 5  # samples fall a few seconds after the scene's minute reports
while kill -0 "$PID" 2>/dev/null; do
  # Wake often enough to notice the end; sample once a minute, a few seconds after the report.
  for _ in $(seq 60); do kill -0 "$PID" 2>/dev/null || break; sleep 1; done
  kill -0 "$PID" 2>/dev/null && sample
done
wait "$RUNNER" && STATUS=0 || STATUS=$?
grep '^\[soak\]' "$OUT/console.log" > "$OUT/reports.log" || true
echo "exit status $STATUS" >> "$OUT/reports.log"
exit "$STATUS"

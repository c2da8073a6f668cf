#!/usr/bin/env bash
# Sets up, builds and runs the game (from its folder game/). With a display, the window opens for
# a person to play. Without one, the game plays itself under Xvfb: an autopilot drives keys and
# mouse along a fixed route and leaves screenshots and the console log in autopilot-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [ -n "${DISPLAY:-}" ]; then
  cd game
  exec ../build/orv
fi
rm -rf autopilot-out
exec scripts/with-display.sh build/tools/autopilot/orv_autopilot build/orv game autopilot-out

#!/usr/bin/env bash
# Sets up, builds and runs the game (from its folder game/). With a display, the window opens for
# a person to play. Without one, the game plays itself under Xvfb: the autopilot plays the win route,
# steering by the game's console reports, and leaves screenshots and the logs in autopilot-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [ -n "${DISPLAY:-}" ]; then
  cd game
  exec ../build/orv
fi
rm -rf autopilot-out
exec scripts/with-display.sh build/tools/autopilot/orv_autopilot build/orv game autopilot-out

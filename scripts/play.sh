#!/usr/bin/env bash
# Sets up, builds and runs the game (from its folder game/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cd game
exec ../scripts/with-display.sh ../build/orv

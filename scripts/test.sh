#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Usage: scripts/test.sh [build-dir] [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
scripts/setup.sh "$@"
# End-to-end tests run real windows, sound and timing on a busy 2-core machine: a test that fails
# is run once more before it counts as failed.
scripts/with-display.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --repeat until-pass:2

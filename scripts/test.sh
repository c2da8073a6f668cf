#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Usage: scripts/test.sh [build-dir] [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
scripts/setup.sh "$@"
# Every test counts at its first run: a test that needs a second try is a flaky test to mend.
scripts/with-display.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j2

#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the Linux engine, and the Windows engine
# cross-built by scripts/build-windows.sh and tested under Wine (the tests labelled "wine").
# Usage: scripts/test.sh [build-dir] [cmake args...]; ORV_WINDOWS=0 leaves the Windows engine out.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
scripts/setup.sh "$@"
only_linux=()
if [ "${ORV_WINDOWS:-1}" = 1 ]; then
    scripts/build-windows.sh
else
    only_linux=(-LE wine)
fi
# Every test counts at its first run: a test that needs a second try is a flaky test to mend.
scripts/with-display.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 "${only_linux[@]}"

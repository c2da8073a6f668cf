#!/usr/bin/env bash
# Runs the Windows engine under Wine the way the tests run the Linux orv: the same arguments,
# working directory, standard streams and exit code. The tests name this script in
# ORV_ENGINE_UNDER_TEST; ORV_WINDOWS_ENGINE is the folder holding orv.exe (build-windows/dist).
# ORV_WINE_PROGRAM runs another program instead: a name in that folder (orvw.exe) or a path (the
# .exe of a bundled game).
#
# Every run of one build shares one Wine prefix (ORV_WINEPREFIX): making a prefix takes Wine about
# 16 seconds, so it is made once, by the first run, while the others wait on its lock. Wine's
# offers to install Mono and Gecko are turned off: nobody would answer their dialogs.
set -euo pipefail
: "${ORV_WINDOWS_ENGINE:?the folder of the Windows engine (build-windows/dist)}"
: "${ORV_WINEPREFIX:?the Wine prefix the tests share}"
program="${ORV_WINE_PROGRAM:-orv.exe}"
case "$program" in
    /*) ;;
    *) program="$ORV_WINDOWS_ENGINE/$program" ;;
esac
if [ ! -f "$program" ]; then
    echo "run-under-wine: no Windows engine at $program: build it with scripts/build-windows.sh" >&2
    exit 2
fi
export WINEPREFIX="$ORV_WINEPREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# No sound card here: OpenAL Soft plays to nothing unless a test chose its own backend, by name
# or in a configuration file (the wave-file backend that records the mix).
if [ -z "${ALSOFT_DRIVERS:-}" ] && [ -z "${ALSOFT_CONF:-}" ]; then export ALSOFT_DRIVERS=null; fi
# Wine keeps a prefix's processes (its server, the desktop window's process) alive a few seconds
# after the last program ends, tied to the X display they opened. A run on another display (a test
# with its own X server) must not meet them: it ends them first. The Wine tests run one at a time
# (CTest's resource lock "wine"), so this ends no other test's program.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.orv-ready" ]; then
        wineboot -i >/dev/null 2>&1 </dev/null
        wineserver -w
        touch "$WINEPREFIX/.orv-ready"
    fi
    if [ "$(cat "$WINEPREFIX/.orv-display" 2>/dev/null)" != "${DISPLAY:-}" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        echo "${DISPLAY:-}" >"$WINEPREFIX/.orv-display"
    fi
) 9>"$WINEPREFIX.lock"
exec wine "$program" "$@"

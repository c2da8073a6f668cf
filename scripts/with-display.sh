#!/usr/bin/env bash
# Runs a command with a display and a sound backend: without $DISPLAY it starts its own Xvfb
# (24-bit; 16-bit breaks window creation), and without a sound configuration it selects OpenAL
# Soft's null backend (these machines have no sound card).
set -euo pipefail
if [ -z "${ALSOFT_CONF:-}" ] && [ -z "${ALSOFT_DRIVERS:-}" ]; then export ALSOFT_DRIVERS=null; fi
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi

for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  # -noreset: the server would otherwise reset whenever its last client leaves, and a client
  # connecting during the reset (the next test's window) is refused.
  Xvfb ":$n" -screen 0 1920x1920x24 -nolisten tcp -maxclients 512 -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if kill -0 "$XVFB_PID" 2>/dev/null; then
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
    export DISPLAY=":$n"
    "$@"
    exit $?
  fi
done
echo "could not start Xvfb" >&2
exit 1

#!/usr/bin/env bash
# Starts the desktop program; where it does not exist or there is no
# display, compiles the room example with the batch compiler instead.
set -euo pipefail
build=${1:-build}
if [ -x "$build/tools/orvantis/orvantis" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/tools/orvantis/orvantis"
fi
if [ -x "$build/tools/orvantis/orvantis" ]; then
  echo "No display: compiling examples/room.lin with orvantis-compile instead." >&2
fi
exec "$build/tools/orvantis-compile/orvantis-compile" examples/room.lin -

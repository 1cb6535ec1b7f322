#!/usr/bin/env bash
# Runs a command with an X display: the current one when it answers, a private
# Xvfb (1024x768, 24 bits, Mesa's software renderer) otherwise.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null 2>&1 && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"

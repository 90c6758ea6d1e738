#!/usr/bin/env bash
# Installs what is missing, builds the release game with its data and starts it.
# On a machine without a display: xvfb-run -a bash scripts/play.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Start the game under a virtual display with:" >&2
  echo "  xvfb-run -a bash scripts/play.sh" >&2
  exit 1
fi
cd build/release
exec ./vesperine

#!/usr/bin/env bash
# Installs what is missing, builds the release game with its data and starts it.
# On a machine without a display: xvfb-run -a bash scripts/play.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Configure once (the build re-runs CMake itself when a CMake file changes),
# and build only when something changed: an up-to-date start prints nothing.
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
if ! cmake --build --preset release -- -n 2>/dev/null | grep -q 'no work to do'; then
  cmake --build --preset release
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Start the game under a virtual display with:" >&2
  echo "  xvfb-run -a bash scripts/play.sh" >&2
  exit 1
fi
cd build/release
exec ./vesperine

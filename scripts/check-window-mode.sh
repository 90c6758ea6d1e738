#!/usr/bin/env bash
# Manual check of the window mode switch, on a virtual display with a window
# manager: Option -> Window mode -> Save must turn the window full screen,
# Default must bring it back. Needs xvfb, xdotool and openbox:
#   apt-get install -y xvfb xdotool openbox
#   xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/check-window-mode.sh build/release
set -euo pipefail
cd "$1"
rm -f data/option/option_data.dat
(openbox >/dev/null 2>&1 &)
sleep 1
SDL_AUDIODRIVER=dummy ./vesperine &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 4
wid=$(xdotool search --name Vesperine | head -1)
geom() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }
# The game samples keys once a frame: hold each key for a few frames.
key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.2; }
xdotool windowfocus --sync "$wid"
sleep 0.5
echo "start: $(geom)"
key Down; key Down; key d        # Option
key d                            # Window mode: Full screen
for _ in 1 2 3 4; do key Down; done
key d                            # Save
sleep 1
echo "after Save: $(geom)"
key Down; key d                  # Default
sleep 1
echo "after Default: $(geom)"

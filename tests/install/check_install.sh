#!/usr/bin/env bash
# Installs the built game into a temporary prefix and checks what a packager
# and a player get: the layout, the desktop entry and the AppStream metainfo
# (validated), and that the installed game, started on a virtual display from
# an empty working folder with a fresh HOME, reaches its title screen and
# writes nothing under the prefix; then the same from a working folder that
# holds an unrelated data/ folder, which must be left alone.
#
# usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
id=io.github.vesperine.Vesperine

# --- layout ------------------------------------------------------------------
[ -x "$prefix/bin/vesperine" ] || fail "no bin/vesperine"
[ ! -e "$prefix/lib/vesperine" ] || fail "lib/vesperine should not exist"
for f in share/vesperine/data/vesperine-data.txt share/vesperine/data/icon/vesperine.png \
         share/vesperine/data/font/kiloji.ttf share/vesperine/data/font/kiloji-LICENSE.txt \
         share/vesperine/data/font/VL-Gothic-Regular.ttf share/vesperine/data/font/VL-Gothic-LICENSE.txt \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/doc/vesperine/LICENSE; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
for d in save option; do
  [ ! -e "$prefix/share/vesperine/data/$d" ] || fail "the player's folder data/$d was installed"
done
for n in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${n}x${n}/apps/vesperine.png
  [ -f "$icon" ] || fail "missing the $n px icon"
  # width and height from the PNG header
  size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$size" = "${n}x${n}" ] || fail "the $n px icon is $size"
done
grep -qx 'Exec=vesperine' "$prefix/share/applications/$id.desktop" || fail "Exec= is not vesperine"
grep -qx 'Icon=vesperine' "$prefix/share/applications/$id.desktop" || fail "Icon= is not vesperine"
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml")"

# --- the installed game ------------------------------------------------------
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

# The title as the headless game draws it, and a check that a screenshot shows
# it, give or take the title's animation.
reference=$tmp/title.png
"$build/vesperine-headless" --dir "$build" --frames 121 --shot "120:$reference" >/dev/null
cat >"$tmp/is_title.py" <<'PY'
import sys
from PIL import Image, ImageChops, ImageStat
shot, ref = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
diff = ImageStat.Stat(ImageChops.difference(shot, ref)).mean
sys.exit(0 if shot.size == (640, 480) and max(diff) < 12 else 1)
PY

# Starts the installed game in folder $1 with HOME $2 on a virtual display and
# presses F12 until a screenshot shows the title (the window and the loading
# take several seconds on a machine busy with other tests: up to 30 s are
# given to each). Prints the path of that screenshot, or nothing. A virtual
# display that the game cannot reach (xvfb-run's server lost on a busy
# machine) is started afresh, up to three times.
run_game() {
  local work=$1 home=$2
  for _ in 1 2 3; do
    start_game "$work" "$home"
    [ -f "$home/title-shot.txt" ] && break
    grep -q "no display found" "$home/stderr.txt" 2>/dev/null || break
  done
  if [ -f "$home/title-shot.txt" ]; then
    mkdir -p "$build/review/install"
    cp "$(cat "$home/title-shot.txt")" "$build/review/install/title-from-$(basename "$work").png"
    cat "$home/title-shot.txt"
  fi
}

start_game() {
  local work=$1 home=$2
  (cd "$work" && env -u XDG_DATA_HOME -u XDG_PICTURES_DIR -u XDG_CONFIG_HOME HOME="$home" \
     xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
       "$1" 2>"$2/stderr.txt" &
       pid=$!
       for _ in $(seq 1 300); do
         wid=$(xdotool search --name "^Vesperine$" 2>/dev/null | head -1) && [ -n "$wid" ] && break
         kill -0 $pid 2>/dev/null || break  # the game has stopped
         sleep 0.1
       done
       if [ -n "$wid" ]; then
         xdotool windowfocus --sync "$wid" 2>/dev/null || true
         for _ in $(seq 1 60); do
           xdotool keydown F12; sleep 0.1; xdotool keyup F12; sleep 0.4
           shot=$(ls -t "$2"/Pictures/Vesperine/*.png 2>/dev/null | head -1)
           if [ -n "$shot" ] && /usr/bin/python3 "$3" "$shot" "$4"; then
             echo "$shot" >"$2/title-shot.txt"
             break
           fi
         done
       fi
       kill $pid 2>/dev/null
       wait $pid || true' _ "$prefix/bin/vesperine" "$home" "$tmp/is_title.py" "$reference") || true
}

mkdir -p "$tmp/empty" "$tmp/home1"
shot=$(run_game "$tmp/empty" "$tmp/home1")
[ -n "$shot" ] || fail "the installed game did not show its title (stderr: $(cat "$tmp/home1/stderr.txt"))"
[ -z "$(ls -A "$tmp/empty")" ] || fail "the game wrote into its working folder: $(ls -A "$tmp/empty")"
[ -d "$tmp/home1/.local/share/vesperine" ] || fail "no player folder in ~/.local/share/vesperine"
# Quiet start: only the screenshot lines and, without a sound device, the one
# line saying so.
if grep -v -e '^vesperine: no sound device' -e '^vesperine: screenshot saved to' "$tmp/home1/stderr.txt" | grep -q .; then
  fail "the game printed: $(cat "$tmp/home1/stderr.txt")"
fi

# An unrelated data/ in the working folder is ignored and left alone.
mkdir -p "$tmp/unrelated/data/option" "$tmp/home2"
echo "not the game's" >"$tmp/unrelated/data/readme.txt"
listing=$(cd "$tmp/unrelated" && find . | sort)
shot=$(run_game "$tmp/unrelated" "$tmp/home2")
[ -n "$shot" ] || fail "no title with an unrelated data/ (stderr: $(cat "$tmp/home2/stderr.txt"))"
[ "$(cd "$tmp/unrelated" && find . | sort)" = "$listing" ] || fail "the unrelated data/ folder was changed"

[ "$(snapshot)" = "$before" ] || fail "the game wrote under the prefix: $(diff <(echo "$before") <(snapshot))"
echo "install layout and installed game: ok"

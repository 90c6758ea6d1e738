#!/usr/bin/env bash
# Whole-story replay speed: records the five playthroughs' keys once with
# bench_story, then replays each through vesperine-headless in a fresh
# folder (saves and the score start empty, as when recorded), checks that
# the replay ends in the recorded game block, and prints the frames, the
# wall and CPU time and the speed against real time (60 frames a second),
# and the peak memory of a replay when GNU time is installed.
#
#   bash bench/bench_replay.sh [RUNS] [REC]     # from the build folder
#
# RUNS replays of the whole set (default 3); every playthrough counts with
# its fastest run (wall and CPU apart), and the spread of the runs' totals
# is printed. REC is the recording folder: reused when it holds the five
# recordings, otherwise recorded into (default: a temporary folder).
set -euo pipefail

runs=${1:-3}
rec=${2:-}
if [ ! -d data/graphics ] || [ ! -x ./vesperine-headless ] || [ ! -x ./bench/bench_story ]; then
  echo "bench_replay: run it from the build folder (data/, vesperine-headless and bench/bench_story)" >&2
  exit 1
fi
names=(solve skip giveup retry saves)
work=$(mktemp -d "${TMPDIR:-/tmp}/vsp-replay-XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -z "$rec" ]; then rec="$work/rec"; fi
recorded=1
for n in "${names[@]}"; do
  if [ ! -f "$rec/$n.txt" ] || [ ! -f "$rec/$n.dump" ]; then recorded=0; fi
done
if [ "$recorded" = 0 ]; then
  ./bench/bench_story --passes 1 --top 0 --record "$rec" >/dev/null
fi

# Replays one playthrough in a fresh game folder and appends
# "RUN NAME FRAMES WALL USER SYS PEAK-KB" to the results (PEAK-KB is "-"
# without GNU time).
replay() {
  local run=$1 name=$2 game="$work/game" frames times
  frames=$(sed -n 's/^# \([0-9]*\) frames$/\1/p' "$rec/$name.txt")
  rm -rf "$game"
  mkdir -p "$game/data"
  for entry in data/*; do
    case "$(basename "$entry")" in save | option) continue ;; esac
    ln -s "$PWD/$entry" "$game/data/"
  done
  local run_game=(./vesperine-headless --dir "$game" --script "$rec/$name.txt" --seed 7 --frames "$frames"
    --dump "$((frames - 1)):$work/$name.dump")
  if [ -x /usr/bin/time ]; then
    # GNU time also gives the peak memory (KB).
    times=$(/usr/bin/time -f '%e %U %S %M' -o "$work/time" "${run_game[@]}" >/dev/null && cat "$work/time")
  else
    local TIMEFORMAT='%R %U %S -'
    times=$({ time "${run_game[@]}" >/dev/null; } 2>&1)
  fi
  if ! cmp -s "$work/$name.dump" "$rec/$name.dump"; then
    echo "bench_replay: the replay of $name did not end in the recorded state" >&2
    exit 1
  fi
  echo "$run $name $frames $times" >>"$work/results"
}

for ((r = 1; r <= runs; r++)); do
  for n in "${names[@]}"; do replay "$r" "$n"; done
done

awk -v runs="$runs" '
  {
    run = $1; n = $2; f[n] = $3; wall = $4; cpu = $5 + $6
    if ($7 != "-" && $7 / 1024 > peak) peak = $7 / 1024
    if (!(n in w) || wall < w[n]) w[n] = wall
    if (!(n in c) || cpu < c[n]) c[n] = cpu
    total[run] += wall
    if (!(n in seen)) { seen[n] = 1; order[++count] = n }
  }
  END {
    printf "%-11s %8s %9s %9s %8s %8s\n", "playthrough", "frames", "wall s", "CPU s", "x wall", "x CPU"
    for (i = 1; i <= count; i++) {
      n = order[i]
      printf "%-11s %8d %9.3f %9.3f %8.1f %8.1f\n", n, f[n], w[n], c[n], f[n] / 60 / w[n], f[n] / 60 / c[n]
      F += f[n]; W += w[n]; C += c[n]
    }
    printf "%-11s %8d %9.3f %9.3f %8.1f %8.1f\n", "all", F, W, C, F / 60 / W, F / 60 / C
    lo = hi = total[1]
    for (r = 2; r <= runs; r++) { if (total[r] < lo) lo = total[r]; if (total[r] > hi) hi = total[r] }
    printf "fastest of %d runs per playthrough; whole set %.3f to %.3f s wall (%.1fx to %.1fx)\n", runs, lo, hi,
      F / 60 / hi, F / 60 / lo
    print "every replay ended in the recorded state"
    if (peak > 0) printf "peak memory of a replay: %.1f MB\n", peak
  }' "$work/results"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

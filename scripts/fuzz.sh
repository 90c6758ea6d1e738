#!/usr/bin/env bash
# Fuzzes every loader of the game with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer): builds the `fuzz` preset, writes the seed
# corpora from the built data and from files the game writes, then runs each
# harness in turn.
#
#   bash scripts/fuzz.sh [SECONDS] [HARNESS...]
#
# SECONDS is the time per harness (default 60); FUZZ_RUNS=N stops a harness
# after N executions instead, whichever comes first. Without HARNESS names
# every harness runs. What a harness learns stays in build/fuzz/corpus/, what
# it finds (crashes, hangs, sanitizer reports, leaks) in build/fuzz/findings/,
# and the table of the run in build/fuzz/fuzz-table.txt. Every finding, once
# fixed, goes into tests/fuzz/regressions/<harness>/, which the normal test
# suite replays. Runs under nice: the fuzzers take a whole core each.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(options score script csv_tables text_tables map_layers event_texts archive image sound slot_load slot_play)
fi

# clang and the libFuzzer runtime are needed here only, not by the normal
# build and tests.
missing=()
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
bash scripts/install-deps.sh

# The fuzz build reads the data the release build generates.
cmake --preset release >/dev/null
nice -n 19 cmake --build --preset release --target content
cmake --preset fuzz -DVSP_BUILD_CONTENT=OFF -DVSP_FUZZ_DATA_DIR="$PWD/build/release/data" >/dev/null
nice -n 19 cmake --build --preset fuzz
# The harnesses write their input files into a scratch folder: in memory
# when there is a tmpfs for it.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# Absolute paths: the harnesses work in scratch folders of their own.
out=$PWD/build/fuzz
bin=$out/tests/fuzz
rm -rf "$out/seeds"
"$bin/vsp-fuzz-seeds" "$out/seeds" >/dev/null

# The harnesses keep the platform (pictures, sounds, fonts) from one input to
# the next, and libFuzzer ends with exit() without shutting it down: the leak
# check at exit would report it against an empty input. libFuzzer still
# checks every input for leaks of its own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}leak_check_at_exit=0"

table=$out/fuzz-table.txt
printf '%-12s %12s %8s %s\n' harness executions seconds findings > "$table"
status=0
for h in "${harnesses[@]}"; do
  corpus=$out/corpus/$h
  findings=$out/findings/$h
  mkdir -p "$corpus" "$findings"
  seeds=$out/seeds/$h
  [ -d "$seeds" ] || seeds=
  before=$(find "$findings" -type f | wc -l)
  log=$out/fuzz-$h.log
  runs=()
  [ -n "${FUZZ_RUNS:-}" ] && runs=(-runs="$FUZZ_RUNS")
  # A map layer's loader reads its whole grid whatever the input; the first
  # levels of a layer are enough to reach every code it acts on.
  [ "$h" = map_layers ] && runs+=(-max_len=4096)
  start=$(date +%s)
  set +e
  nice -n 19 "$bin/fuzz_$h" -max_total_time="$seconds" "${runs[@]}" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" $seeds > "$log" 2>&1
  rc=$?
  set -e
  took=$(( $(date +%s) - start ))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(( $(find "$findings" -type f | wc -l) - before ))
  printf '%-12s %12s %8s %s\n' "$h" "${execs:-?}" "$took" "$found" | tee -a "$table"
  if [ $rc -ne 0 ] || [ $found -gt 0 ]; then
    echo "  $h stopped on a finding (exit $rc): see $log and $findings/" >&2
    status=1
  fi
done
echo "table: $table"
exit $status

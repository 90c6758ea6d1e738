#!/usr/bin/env bash
# The long random-input soak on the `asan` build (AddressSanitizer,
# UndefinedBehaviorSanitizer and float-to-int checks): the whole game from
# start-up, headless, driven by random keys and pad words.
#
#   bash scripts/soak.sh SEEDS FRAMES [FIRST-SEED]
#
# runs FRAMES frames for each of SEEDS seeds (from FIRST-SEED, default 1).
# Any sanitizer report stops it with a non-zero exit. Runs under nice.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: $0 SEEDS FRAMES [FIRST-SEED]" >&2
  exit 2
fi

bash scripts/install-deps.sh
# The asan build reads the data the release build generates (as in CI).
cmake --preset release >/dev/null
nice -n 19 cmake --build --preset release --target content
cmake --preset asan -DVSP_BUILD_CONTENT=OFF -DVSP_FUZZ_DATA_DIR="$PWD/build/release/data" >/dev/null
nice -n 19 cmake --build --preset asan --target vsp-soak
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
time nice -n 19 build/asan/tests/fuzz/vsp-soak "$@"

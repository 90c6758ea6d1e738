#!/usr/bin/env bash
# Kills a saving process at random moments: a child saves a slot with its
# summary, the options and the score file again and again and is killed
# with SIGKILL; after every kill each file must be the old or the new one
# and load without a complaint (the test SaveCrashTest.AKillAtAnyMoment...,
# which CTest runs for a handful of rounds).
#
#   bash scripts/kill-saves.sh [ROUNDS] [SEED]
#
# runs ROUNDS rounds (default 1000) from SEED (default 16) on the release
# build, under nice, and prints how many kills left new files, a summary
# behind its slot and temporary files.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-1000}
seed=${2:-16}

bash scripts/install-deps.sh
cmake --preset release >/dev/null
nice -n 19 cmake --build --preset release --target content test_frontend
cd build/release
time VSP_KILL_ROUNDS="$rounds" VSP_KILL_SEED="$seed" nice -n 19 tests/test_frontend \
  --gtest_filter='SaveCrashTest.AKillAtAnyMoment*'

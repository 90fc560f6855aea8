#!/usr/bin/env bash
# Runs the whole test suite of build/ in parallel on every core this
# machine gives the run, one line a test: ctest -j with the cores, without
# its "Start" lines. Arguments go to ctest (-R NAME, --timeout 60, ...);
# the exit status is ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
ctest --test-dir build -j"$cores" --output-on-failure "$@" |
  grep --line-buffered -v -E '^ +Start +[0-9]+: |^Internal ctest changing into directory: '

#!/usr/bin/env bash
# A smoke run of the benchmark: small drawings, their lists checked, times
# printed but not judged (a shared machine's times judge nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh bc time
# The README's Release build, where its leg left one.
if [ -f build-readme/clone/build/CMakeCache.txt ]; then
  export BENCH_BUILD=build-readme/clone/build
fi
bench/run.sh $((32 * 1024 * 1024)) 1

#!/usr/bin/env bash
# A smoke run of the benchmark: small drawings, their lists checked, times
# printed but not judged (a shared machine's times judge nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh bc time
# In .ci/run, the README's Release build.
[ -z "${CI_RELEASE_BUILD:-}" ] || export BENCH_BUILD="$CI_RELEASE_BUILD"
bench/run.sh $((32 * 1024 * 1024)) 1

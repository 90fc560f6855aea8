#!/usr/bin/env bash
# CI leg: the tests of real failures, which need packages of their own:
# libfuse3 for the device with bad sectors (built only when pkg-config finds
# it), fuse3 for /dev/fuse and fusermount3, tmux for the terminal tests.
# Builds in a directory of its own, so that the packages are seen whatever
# ran before, and runs those tests; the rest of the suite is the main leg's.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

./tools/deps.sh pkg-config libfuse3-dev fuse3 tmux
cmake -S . -B build-realfail -G Ninja
cmake --build build-realfail
ctest --test-dir build-realfail --output-on-failure -j"$(nproc)" --timeout 120 \
  -R 'FuseDrawing|RealFailure|FaultRun|RecordFault|FaultSweep|GivenUpRead|ForwardRead|terminal_prompt' \
  </dev/null

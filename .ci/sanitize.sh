#!/usr/bin/env bash
# CI: the whole test suite, GoogleTest included, built with AddressSanitizer
# and UndefinedBehaviorSanitizer (the preset asan). A sanitizer report ends
# the test that met it with a failure, so any report fails this step.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

./tools/deps.sh
cmake --workflow --preset asan --fresh

#!/usr/bin/env bash
# CI: the whole test suite, GoogleTest included, built by clang with
# AddressSanitizer and UndefinedBehaviorSanitizer. A sanitizer report ends the
# test that met it with a failure, so any report fails this step. Clang, whose
# builds here take two thirds of GCC's time and whose tests run in three
# quarters of it; GCC's warnings are those of the README's build. The preset
# asan-fuzz builds the fuzzers beside the tests, with the same flags and the
# fuzzers' coverage added to everything: .ci/fuzz.sh then takes them from
# build-asan-fuzz rather than compile the program a second time.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

./tools/deps.sh clang libclang-rt-dev
cmake --workflow --preset asan-fuzz --fresh

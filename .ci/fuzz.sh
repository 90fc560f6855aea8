#!/usr/bin/env bash
# CI: builds the fuzzers with clang (the preset fuzz) and runs each on its
# seeds for a bounded time. In .ci/run they come from the sanitizer leg's
# build (CI_FUZZ_BUILD, the preset asan-fuzz), which builds the tests and the
# fuzzers with the same flags; only their seeds are written here. A crash, a
# failed check, a leak, a sanitizer report, an input that runs longer than
# 10 s or an input that needs more than 2 GB fails this step; the input that
# did it is kept in <build>/ci/<fuzzer>-artifacts. FUZZ_SECONDS sets the
# time per fuzzer, which each has a core for: as many run at once as there are
# cores (on 2 cores, five fuzzers of 20 s take three rounds, a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

./tools/deps.sh clang libclang-rt-dev
# Five fuzzers share the leg: 20 s each, 100 s of fuzzing in all, a smoke
# run on the seeds (thousands to tens of thousands of inputs each), which
# keeps CI within 15 minutes on 2 cores; longer campaigns are run by hand
# (README).
seconds="${FUZZ_SECONDS:-20}"
cores=$(nproc 2>/dev/null || echo 2)
fuzzers=(run cost_file dxf price_list dxf_pieces)
build=${CI_FUZZ_BUILD:-build-fuzz}
if [ -z "${CI_FUZZ_BUILD:-}" ]; then
  cmake --preset fuzz --fresh
  cmake --build --preset fuzz
else
  cmake --build "$build" --target "${fuzzers[@]/%/_fuzzer}" fuzz_seeds
fi

work="$build/ci"
rm -rf "$work"
mkdir -p "$work"
# The DXF seeds serve the piece fuzzer too: its first four bytes choose the
# pieces, and the rest is read as a drawing however it starts.
mkdir -p "$build/fuzz-seeds/dxf_pieces"
for seed in "$build"/fuzz-seeds/dxf/*; do
  [ -f "$seed" ] || continue
  { printf '\x03\x0a\x01\x00'; tail -c +3 "$seed"; } > "$build/fuzz-seeds/dxf_pieces/$(basename "$seed")"
done
# They run side by side, one a core: a fuzzer sharing its core with another
# would try half the inputs in its time.
start_fuzzer() {
  local name=$1 dict=()
  mkdir -p "$work/$name-corpus" "$work/$name-artifacts"
  if [ "$name" = run ] || [ "$name" = dxf ] || [ "$name" = dxf_pieces ]; then
    dict=(-dict=fuzz/dxf.dict)
  fi
  {
    status=0
    timeout --kill-after=10 $((seconds + 120)) \
      "$build/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -entropic_scale_per_exec_time=1 "${dict[@]}" \
      -print_final_stats=1 -artifact_prefix="$work/$name-artifacts/" \
      "$work/$name-corpus" "$build/fuzz-seeds/$name" >"$work/$name.log" 2>&1 </dev/null || status=$?
    echo "$status" >"$work/$name.status"
  } &
}
running=0
for name in "${fuzzers[@]}"; do
  if [ "$running" -ge "$cores" ]; then
    wait -n
    running=$((running - 1))
  fi
  start_fuzzer "$name"
  running=$((running + 1))
done
wait

failed=0
for name in "${fuzzers[@]}"; do
  if [ "$(cat "$work/$name.status" 2>/dev/null)" = 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    echo "fuzz: ${name}_fuzzer: ${runs:-?} inputs in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz: ${name}_fuzzer FAILED; its log ends:"
    tail -n 60 "$work/$name.log"
    ls -l "$work/$name-artifacts"
  fi
done
exit "$failed"

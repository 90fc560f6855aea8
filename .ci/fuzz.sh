#!/usr/bin/env bash
# CI: builds the fuzzers with clang (the preset fuzz) and runs each on its
# seeds for a bounded time. A crash, a failed check, a leak, a sanitizer
# report, an input that runs longer than 10 s or an input that needs more than
# 2 GB fails this step; the input that did it is kept in
# build-fuzz/ci/<fuzzer>-artifacts. FUZZ_SECONDS sets the time per fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

./tools/deps.sh clang libclang-rt-dev
# Five fuzzers share the leg: 40 s each keeps it near the three minutes it
# had with three.
seconds="${FUZZ_SECONDS:-40}"
cmake --preset fuzz --fresh
cmake --build --preset fuzz

work=build-fuzz/ci
rm -rf "$work"
mkdir -p "$work"
fuzzers=(run cost_file dxf price_list dxf_pieces)
pids=()
# The DXF seeds serve the piece fuzzer too: its first four bytes choose the
# pieces, and the rest is read as a drawing however it starts.
mkdir -p build-fuzz/fuzz-seeds/dxf_pieces
for seed in build-fuzz/fuzz-seeds/dxf/*; do
  [ -f "$seed" ] || continue
  { printf '\x03\x0a\x01\x00'; tail -c +3 "$seed"; } > "build-fuzz/fuzz-seeds/dxf_pieces/$(basename "$seed")"
done
# They run side by side: one core each.
for name in "${fuzzers[@]}"; do
  mkdir -p "$work/$name-corpus" "$work/$name-artifacts"
  dict=()
  if [ "$name" = run ] || [ "$name" = dxf ] || [ "$name" = dxf_pieces ]; then
    dict=(-dict=fuzz/dxf.dict)
  fi
  timeout --kill-after=10 $((seconds + 120)) \
    "build-fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -entropic_scale_per_exec_time=1 "${dict[@]}" \
    -print_final_stats=1 -artifact_prefix="$work/$name-artifacts/" \
    "$work/$name-corpus" "build-fuzz/fuzz-seeds/$name" >"$work/$name.log" 2>&1 </dev/null &
  pids+=($!)
done

failed=0
for i in "${!fuzzers[@]}"; do
  name="${fuzzers[$i]}"
  if wait "${pids[$i]}"; then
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

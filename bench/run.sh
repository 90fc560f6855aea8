#!/usr/bin/env bash
# Times tarveld against `cat FILE > /dev/null` on two large drawings: one of
# placement records only (the most records per byte) and one of definitions
# with entities of every kind. Prints the medians, their ratio and tarveld's
# peak resident memory, and checks that each run's list is right. Then the
# same for the DXF reader (through its driver dxf_bench, which reads as the
# program does) on an R12 ASCII DXF drawing of about the same size and on a
# binary one of the same content, checking each one's counts.
#
#   bench/run.sh [BYTES] [RUNS]     default 1 GiB, 5 runs of each command
#
# The drawings are written to a temporary directory and removed afterwards;
# run it on an otherwise idle machine, and quote medians.
set -euo pipefail
bytes=${1:-1073741824}
runs=${2:-5}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELD_TESTS=OFF >/dev/null
cmake --build "$build" --target tarveld mkdwg mkdxf dxf_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

placements=$("$build/mkdwg" --placements "$bytes" place.dwg 2>&1 | awk '{print $2}')
"$build/mkdwg" --entities "$bytes" entities.dwg 2>/dev/null
for i in $(seq 1 399); do printf 'ITEM%03d\n1.00\n' "$i"; done > items.dat
: > none.dat

"$build/mkdxf" ascii "$bytes" plan.dxf > plan.counts
"$build/mkdxf" binary "$("$build/mkdxf" inserts "$bytes")" plan-bin.dxf > plan-bin.counts

# The lists must be right before their times mean anything.
"$build/tarveld" place.dwg -Citems.dat > place.lst
grep -q "^Grand Total: *${placements}\.00$" place.lst ||
  { echo "bench: the placement drawing's total is not $placements" >&2; exit 1; }
"$build/tarveld" entities.dwg -O > entities.lst
[ "$(wc -l < entities.lst)" -eq $((2 * 32767)) ] ||
  { echo "bench: the entity drawing's name dump is not 32767 names" >&2; exit 1; }

seconds() { # the wall seconds of one run of the command
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

for dxf in plan.dxf plan-bin.dxf; do
  "$build/dxf_bench" "$dxf" | cmp -s - "${dxf%.dxf}.counts" ||
    { echo "bench: the counts of $dxf are not those mkdxf wrote" >&2; exit 1; }
done

# time_command NAME COMMAND...: the median of the runs, cat's beside it, and
# the command's peak resident memory.
time_command() {
  local name=$1 drawing=${*: -1}
  shift
  cat "$drawing" > /dev/null  # into the page cache
  : > tool.times
  : > cat.times
  for _ in $(seq 1 "$runs"); do
    seconds "$@" >> tool.times
    seconds cat "$drawing" >> cat.times
  done
  local tool plain peak
  tool=$(median < tool.times)
  plain=$(median < cat.times)
  peak=$( { /usr/bin/time -f '%M' "$@" > /dev/null; } 2>&1 | tail -1)
  printf '%-13s %6.0f MiB  %s %.3f s  cat %.3f s  ratio %.2f  peak %s KiB\n' \
    "$drawing" "$(echo "$(stat -c %s "$drawing") / 1048576" | bc -l)" "$name" "$tool" "$plain" \
    "$(echo "$tool / $plain" | bc -l)" "$peak"
}

for drawing in place.dwg entities.dwg; do
  cat "$drawing" > /dev/null  # into the page cache
  : > tool.times
  : > cat.times
  for _ in $(seq 1 "$runs"); do
    seconds "$build/tarveld" "$drawing" -Cnone.dat >> tool.times
    seconds cat "$drawing" >> cat.times
  done
  tool=$(median < tool.times)
  plain=$(median < cat.times)
  peak=$( { /usr/bin/time -f '%M' "$build/tarveld" "$drawing" -Cnone.dat > /dev/null; } 2>&1 | tail -1)
  printf '%-13s %6.0f MiB  tarveld %.3f s  cat %.3f s  ratio %.2f  peak %s KiB\n' \
    "$drawing" "$(echo "$(stat -c %s "$drawing") / 1048576" | bc -l)" "$tool" "$plain" \
    "$(echo "$tool / $plain" | bc -l)" "$peak"
done

for dxf in plan.dxf plan-bin.dxf; do
  time_command dxf_bench "$build/dxf_bench" "$dxf"
done

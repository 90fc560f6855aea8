#!/usr/bin/env bash
# Times tarveld against `cat FILE > /dev/null` on five drawings, each shape
# the worst of its kind for one of the walks:
#
#   placements   about BYTES of placement records, in groups of 32767
#   entities     about BYTES of 32767 definitions of entities of every kind
#                (148 entities each at 1 GiB)
#   items        about BYTES of 22-byte entities: kind 13 with one item
#   one-entity   32767 definitions of one entity each (about 8 MB)
#   groups       32767 groups of one placement each (under 1 MB)
#   plan.dxf     about BYTES of an R12 ASCII DXF drawing of INSERTs (15
#                million at 1 GiB), written by mkdxf
#   plan-bin.dxf the same content as a binary DXF drawing, which must take no
#                longer than the ASCII one
#   parts.dxf    plan.dxf with 200 numbered block names (Part_000 ...) in
#                place of four, which must take no more than 1.1 times as long
#   r2018.dxf    about BYTES of a realistic R2018 floor plan drawn with ezdxf
#                (tools/mkdxf_plan.py: layers, nested blocks, a plan's mix of
#                entities, extended data, a large OBJECTS section), scaled by
#                repeating its entities and objects with fresh handles
#   r2018-bin.dxf the same groups as a binary DXF drawing
#   names.dxf    a million distinct blocks at 1 GiB (fewer for smaller BYTES),
#                each defined and placed once: at most 0.5 microseconds and
#                128 bytes of peak memory a name over the whole run
#   chain.dxf    a chain of 100,000 blocks at 1 GiB, each placing the next: its
#                time and memory are shown, with no target (its memory grows
#                with its blocks)
#
# For each it runs tarveld and cat by turns, RUNS times each, from a warm
# page cache, and prints their medians with min..max, the ratio of the
# medians against its target, the share of tarveld's run that the walks add
# over the copy, and tarveld's peak resident memory against its target (8
# MiB for legacy drawings, 16 MiB for the large DXF ones), and for DXF
# drawings the threads that count it. It checks each drawing's list first.
#
#   bench/run.sh [BYTES] [RUNS]     default 1 GiB, 11 runs of each command
#
# BENCH_BUILD=path/to/build takes tarveld, mkdwg and mkdxf from that Release
# build, as it is configured, in place of build-bench;
# TARVELD=path/to/tarveld times that binary instead of a fresh Release build,
# for the figures of another version; BASELINE=path/to/tarveld times that one
# too, by turns with the other and cat in each run, and prints its median and
# how many times as fast the first is; CPUS=0,1 runs every command on those
# processors alone (taskset), as on a 2-core machine. SHAPES="r2018-bin.dxf
# plan-bin.dxf" writes and times only the drawings named. The realistic
# drawings need Debian's python3-ezdxf; without it they are skipped with a
# message. The drawings are written to a temporary directory and removed
# afterwards, or with DRAWINGS=dir kept there and taken from there by later
# runs (each written under a temporary name first, so that runs may share
# the directory); run it on an otherwise idle machine, and quote medians.
set -euo pipefail
bytes=${1:-1073741824}
runs=${2:-11}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$top/build-bench}
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")
[ -n "${BENCH_BUILD:-}" ] ||
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELD_TESTS=OFF >/dev/null
cmake --build "$build" --target tarveld mkdwg mkdxf >/dev/null
tool=${TARVELD:-$build/tarveld}
tool=$(cd "$(dirname "$tool")" && pwd)/$(basename "$tool")
[ -n "${EPOCHREALTIME:-}" ] || { echo "bench: needs bash 5 (EPOCHREALTIME)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
drawings=$work
if [ -n "${DRAWINGS:-}" ]; then
  mkdir -p "$DRAWINGS"
  drawings=$(cd "$DRAWINGS" && pwd)
fi
cd "$work"

wanted() { [ -z "${SHAPES:-}" ] || [[ " $SHAPES " == *" $1 "* ]]; }
# Writes the drawing by the command, in which @OUT@ stands for its file, and
# keeps what the command prints (what the drawing holds) as its .counts;
# a drawing already there with its counts is kept.
write() {
  local out=$1 tmp
  shift
  wanted "$out" || return 0
  if [ ! -e "$drawings/$out" ] || [ ! -e "$drawings/${out%.*}.counts" ]; then
    tmp="$drawings/$out.tmp.$$"
    "${@//@OUT@/$tmp}" > "$tmp.counts"
    mv "$tmp.counts" "$drawings/${out%.*}.counts"
    mv "$tmp" "$drawings/$out"
  fi
  [ "$drawings" = "$work" ] || ln -sf "$drawings/$out" "$drawings/${out%.*}.counts" .
}

mkdwg() { "$build/mkdwg" "$@" 2>&1 | awk '{print $2}'; }
write placements.dwg mkdwg --placements "$bytes" @OUT@
write entities.dwg mkdwg --entities "$bytes" @OUT@
write items.dwg mkdwg --items "$bytes" @OUT@
write one-entity.dwg mkdwg --entities 1 @OUT@
write groups.dwg mkdwg --groups "$bytes" @OUT@
for i in $(seq 1 399); do printf 'ITEM%03d\n1.00\n' "$i"; done > items.dat
: > none.dat

# The lists must be right before their times mean anything.
check_total() { # drawing, placements it holds
  "$tool" "$1" -Citems.dat > "$1.lst"
  grep -q "^Grand Total: *$2\.00$" "$1.lst" ||
    { echo "bench: the total of $1 is not $2" >&2; exit 1; }
}
check_names() { # drawing: 32767 definitions, each named once in the dump
  "$tool" "$1" -O > "$1.lst"
  [ "$(wc -l < "$1.lst")" -eq $((2 * 32767)) ] ||
    { echo "bench: the name dump of $1 is not 32767 names" >&2; exit 1; }
}
[ ! -e placements.dwg ] || check_total placements.dwg "$(cat placements.counts)"
[ ! -e entities.dwg ] || check_names entities.dwg
[ ! -e items.dwg ] || check_names items.dwg
[ ! -e one-entity.dwg ] || check_names one-entity.dwg
[ ! -e groups.dwg ] || check_total groups.dwg "$(cat groups.counts)"
write plan.dxf "$build/mkdxf" ascii "$bytes" @OUT@
wanted plan-bin.dxf && inserts=$("$build/mkdxf" inserts "$bytes")
write plan-bin.dxf "$build/mkdxf" binary "${inserts:-0}" @OUT@
write parts.dxf "$build/mkdxf" ascii "$bytes" @OUT@ 200
names=$((bytes / 1074)); [ "$names" -ge 1000 ] || names=1000
links=$((bytes / 10737)); [ "$links" -ge 100 ] || links=100
write names.dxf "$build/mkdxf" names "$names" @OUT@
write chain.dxf "$build/mkdxf" chain "$links" @OUT@
dxf_shapes="plan.dxf plan-bin.dxf parts.dxf names.dxf chain.dxf"
if /usr/bin/python3 -c 'import ezdxf' 2>/dev/null; then
  write r2018.dxf /usr/bin/python3 "$top/tools/mkdxf_plan.py" ascii "$bytes" @OUT@
  write r2018-bin.dxf /usr/bin/python3 "$top/tools/mkdxf_plan.py" binary "$bytes" @OUT@
  dxf_shapes="$dxf_shapes r2018.dxf r2018-bin.dxf"
else
  echo "bench: no python3-ezdxf: the realistic R2018 drawings are skipped"
fi
for dxf in $dxf_shapes; do
  [ -e "$dxf" ] || continue
  "$tool" "$dxf" -Cnone.dat -Fcsv 2> /dev/null | awk -F, 'NR > 1 {print $2, $1}' | cmp -s - "${dxf%.dxf}.counts" ||
    { echo "bench: the counts of $dxf are not those mkdxf wrote" >&2; exit 1; }
done

pin=()
[ -z "${CPUS:-}" ] || pin=(taskset -c "$CPUS")
milliseconds() { # of one run of the command, its output dropped
  local start=$EPOCHREALTIME
  # With none.dat nothing is priced: the account of it is not the point.
  "${pin[@]}" "$@" > /dev/null 2> /dev/null
  local end=$EPOCHREALTIME
  echo "($end - $start) * 1000" | bc -l
}
# The median and the range of the numbers on standard input: "M MIN MAX".
summary() {
  sort -g | awk '{v[NR] = $1}
    END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR]}'
}

echo "tarveld: $tool"
echo "$(nproc) cores: $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')${CPUS:+ (run on processors $CPUS)}"
# The threads that count a DXF drawing: one below the size where more pay,
# else one a processor it may run on, at most 16 (src/dxf/dxf_pieces.h).
threads_for() {
  local cpus
  cpus=$("${pin[@]}" nproc)
  [ "$cpus" -le 16 ] || cpus=16
  if [ "$(stat -L -c %s "$1")" -lt $((16 * 1024 * 1024)) ]; then echo 1; else echo "$cpus"; fi
}
printf '%-14s %9s  %-26s %-26s %-15s %-5s %-19s %s\n' drawing MiB "tarveld ms, median (range)" \
  "cat ms, median (range)" "ratio (target)" walks "peak KiB (target)" threads
missed=0
ascii_ms=
baseline=${BASELINE:+$(cd "$(dirname "$BASELINE")" && pwd)/$(basename "$BASELINE")}
[ -z "$baseline" ] || echo "baseline: $baseline (timed by turns with tarveld and cat)"
for shape in placements.dwg:1.25:8192 entities.dwg:1.25:8192 items.dwg:2.0:8192 \
  one-entity.dwg:1.6:8192 groups.dwg:1.6:8192 plan.dxf:2.0:16384 plan-bin.dxf:ascii:16384 \
  parts.dxf:plan:16384 r2018.dxf:1.0:16384 r2018-bin.dxf:3.0:16384 names.dxf:names:names \
  chain.dxf:-:-; do
  IFS=: read -r drawing target peak_target <<<"$shape"
  [ -e "$drawing" ] || continue
  [ "$peak_target" != names ] || peak_target=$((names * 128 / 1024 + 2048))
  cat "$drawing" > /dev/null  # into the page cache
  "$tool" "$drawing" -Cnone.dat > /dev/null 2>&1
  : > tool.times
  : > base.times
  : > cat.times
  for _ in $(seq 1 "$runs"); do
    milliseconds "$tool" "$drawing" -Cnone.dat >> tool.times
    [ -z "$baseline" ] || milliseconds "$baseline" "$drawing" -Cnone.dat >> base.times
    milliseconds cat "$drawing" >> cat.times
  done
  read -r t t_min t_max < <(summary < tool.times)
  read -r c c_min c_max < <(summary < cat.times)
  /usr/bin/time -f '%M' -o peak.kib "$tool" "$drawing" -Cnone.dat > /dev/null 2>&1 || true
  peak=$(tail -1 peak.kib)
  ratio=$(echo "$t / $c" | bc -l)
  walks=$(echo "($t - $c) / $t * 100" | bc -l)
  verdict=ok
  # The binary drawing holds what the ASCII one does: it must be no slower;
  # 200 names must cost no more than 10% over four.
  if [ "$target" = ascii ] || [ "$target" = plan ]; then
    # Judged only against plan.dxf timed in the same run.
    factor=1
    [ "$target" = ascii ] || factor=1.1
    slower=0
    [ -z "$ascii_ms" ] || slower=$(echo "$t > $factor * $ascii_ms" | bc -l)
  elif [ "$target" = names ]; then
    slower=$(echo "$t > $names * 0.0005" | bc -l)
  elif [ "$target" = - ]; then
    slower=0
  else
    slower=$(echo "$ratio > $target" | bc -l)
  fi
  [ "$drawing" = plan.dxf ] && ascii_ms=$t
  # A chain's memory grows with its blocks, as any drawing's does with its
  # names: no target is set for it, nor for its time.
  if [ "$slower" -eq 1 ] || { [ "$peak_target" != - ] && [ "$peak" -gt "$peak_target" ]; }; then
    verdict=MISSED
    missed=$((missed + 1))
  fi
  threads=-
  case "$drawing" in *.dxf) threads=$(threads_for "$drawing") ;; esac
  printf '%-14s %9.1f  %8.1f (%7.1f..%7.1f) %8.1f (%7.1f..%7.1f) %5.2f (%-5s)  %4.0f%% %7s (%6s)  %-7s %s\n' \
    "$drawing" "$(echo "$(stat -L -c %s "$drawing") / 1048576" | bc -l)" "$t" "$t_min" "$t_max" \
    "$c" "$c_min" "$c_max" "$ratio" "$target" "$walks" "$peak" "$peak_target" "$threads" "$verdict"
  if [ -n "$baseline" ]; then
    read -r b b_min b_max < <(summary < base.times)
    printf '%-14s %9s  %8.1f (%7.1f..%7.1f) baseline: %5.2f times cat, tarveld %.2f times as fast\n' \
      "" "" "$b" "$b_min" "$b_max" "$(echo "$b / $c" | bc -l)" "$(echo "$b / $t" | bc -l)"
  fi
done
echo "targets missed: $missed (times on a shared machine judge nothing)"

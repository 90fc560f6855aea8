#!/usr/bin/env bash
# CI: the Windows build, cross-compiled with MinGW-w64, and the whole test
# suite run under Wine through ctest. Wine is not Windows: this proves the
# build and the Win32 layer as Wine implements the system, nothing more.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

# The compilers, Wine and a Wine prefix take about 1.5 GB.
need_kb=$((1536 * 1024))
free_kb=$(df -Pk . / | awk 'NR > 1 && (min == "" || $4 < min) { min = $4 } END { print min }')
if [ "$free_kb" -lt "$need_kb" ]; then
  echo "windows: skipped, $((free_kb / 1024)) MB free here and the Windows build needs about 1.5 GB"
  exit 0
fi

./tools/deps.sh g++-mingw-w64-x86-64-posix wine wine64

build=build-win
mkdir -p "$build"
# No X display, no crash dialogs, no debugger writing its dump to the
# program's standard output, no "wine32 is missing" on every run.
export WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d"
export WINEPREFIX="$PWD/$build/wineprefix"
unset DISPLAY
mkdir -p "$WINEPREFIX"

# One wineserver for the whole run, with its services booted away from
# ctest's pipes: a server started by a test holds the pipes open after the
# test ends, and services started by the first test never end at all.
# (A server left by an interrupted run on this prefix would refuse -p.)
wineserver -k >/dev/null 2>&1 || true
wineserver -p >"$build/wineserver.log" 2>&1
trap 'wineserver -k || true' EXIT
# The prefix boots while the libraries and the program build: only the tests
# need it.
timeout 120 wineboot -i >"$build/wineboot.log" 2>&1 </dev/null &
wineboot_pid=$!

# -Fxlsx: libxlsxwriter and zlib from their Debian sources, when they build.
xlsx_prefix=""
if .ci/windows_xlsx.sh "$build/xlsx"; then
  xlsx_prefix="$PWD/$build/xlsx"
else
  echo "windows: libxlsxwriter could not be built: this Windows build writes no workbooks"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DTARVELD_XLSX_PREFIX="$xlsx_prefix" -DTARVELD_UNITY_TESTS=ON
# The tests and what they run; the benchmark's drawing writer is not run here.
cmake --build "$build" --target tarveld_tests dxf_fixture_tests
wait "$wineboot_pid" || {
  echo "windows: wineboot failed; its log:"
  cat "$build/wineboot.log"
  exit 1
}
# Under Wine on two busy cores a test that takes seconds natively can take a
# minute (every process it starts is a Windows process): the limit is for a
# test that hangs, not for a slow one. Now and then Wine also fails to start
# a test's process at all: it ends at once, before main, having printed
# nothing (a run of 515 tests lost one that way). So a test that fails or
# times out is run once more, and fails the leg only when it fails again.
ctest --test-dir "$build" --output-on-failure --timeout 180 --repeat until-pass:2 \
  -j"$(nproc)" </dev/null

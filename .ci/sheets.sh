#!/usr/bin/env bash
# CI: the spreadsheet tests again with LibreOffice there, which the main leg
# does not install: price lists that LibreOffice saves as CSV, and the
# workbook converted by it. libreoffice-calc-nogui takes about 20 s to
# install here and the tests about 5 s; they need only the program and
# mkdwg, taken from the README's Release build in .ci/run, else from the
# benchmark's when it is there.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

./tools/deps.sh libreoffice-calc-nogui
build=${CI_RELEASE_BUILD:-build-bench}
if [ ! -x "$build/tarveld" ] || [ ! -x "$build/mkdwg" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELD_TESTS=OFF >/dev/null
  cmake --build "$build" --target tarveld mkdwg >/dev/null
fi
/usr/bin/python3 tests/sheets_test.py "$build/tarveld" "$build/mkdwg"

#!/usr/bin/env bash
# The package: a Release build, its .deb checked by lintian and
# by its fields, the manual page checked with groff, the copyright file held
# against LICENSE, and the program run from the unpacked package on the
# example.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
./tools/deps.sh dpkg-dev file groff-base man-db lintian

fail() {
  echo "package: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The manual page, as the maintainers' check and as a reader's man sees it.
groff -man -Tutf8 -ww -z man/tarveld.1 2>"$work/groff.txt"
[ ! -s "$work/groff.txt" ] || fail "groff warns about man/tarveld.1: $(cat "$work/groff.txt")"
MAN_DISABLE_SECCOMP=1 MANPAGER=cat MANWIDTH=80 man --warnings -l man/tarveld.1 >"$work/man.txt" 2>"$work/man-warnings.txt"
[ ! -s "$work/man-warnings.txt" ] || fail "man warns about man/tarveld.1: $(cat "$work/man-warnings.txt")"
grep -q '^NAME' "$work/man.txt" || fail "man -l shows no NAME section"
# The example session of the page shows the example's list as it is.
groff -man -Tutf8 -P-cbou man/tarveld.1 |
  awk '/[$] cat OFFICE.LST/ { shown = 1; next } shown { print } shown && /Grand Total:/ { exit }' |
  sed 's/^       //' >"$work/shown.LST"
cmp -s "$work/shown.LST" examples/OFFICE.LST ||
  fail "the manual page's example differs from examples/OFFICE.LST"

# The README's Release build in .ci/run; else the benchmark's, configured as
# the benchmark configures it. Either way only what is not built yet is
# built here.
build=${CI_RELEASE_BUILD:-build-bench}
[ -n "${CI_RELEASE_BUILD:-}" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELD_TESTS=OFF >/dev/null
cmake --build "$build"

# What cmake --install puts in place, and nothing else.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/tarveld ./share/doc/tarveld/changelog.gz ./share/doc/tarveld/copyright ./share/man/man1/tarveld.1.gz " ] ||
  fail "cmake --install installs: $installed"

rm -f "$build"/tarveld_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tarveld_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"

arch=$(dpkg --print-architecture)
[ "$(dpkg-deb --field "$deb" Architecture)" = "$arch" ] || fail "Architecture is not $arch"
[ "$(dpkg-deb --field "$deb" Package)" = tarveld ] || fail "Package is not tarveld"
for field in Version Maintainer Section Description Depends; do
  [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "the package has no $field"
done
# What a user reads in apt show: what the program reads and writes.
description=$(dpkg-deb --field "$deb" Description)
for word in DXF CSV JSON xlsx "cost file" "price list"; do
  grep -q -F -- "$word" <<<"$description" || fail "the description does not mention $word"
done
# Debian's own check of a package: no error and no warning.
lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian finds errors or warnings in $deb"
if command -v dpkg-shlibdeps >/dev/null; then
  dpkg-deb --field "$deb" Depends | grep -q 'libc6 (>=' || fail "Depends lacks a versioned libc6"
fi

root="$work/root"
dpkg -x "$deb" "$root"
files=$(cd "$root" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./usr/bin/tarveld ./usr/share/doc/tarveld/changelog.gz ./usr/share/doc/tarveld/copyright ./usr/share/man/man1/tarveld.1.gz " ] ||
  fail "the package holds: $files"
[ -x "$root/usr/bin/tarveld" ] || fail "usr/bin/tarveld is not executable"
gzip -t "$root/usr/share/man/man1/tarveld.1.gz" || fail "the manual page is not gzipped"
gzip -dc "$root/usr/share/man/man1/tarveld.1.gz" | cmp -s - man/tarveld.1 ||
  fail "the packaged manual page differs from man/tarveld.1"

# The copyright file holds the project's licence, word for word, as the
# machine-readable format indents it.
copyright="$root/usr/share/doc/tarveld/copyright"
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in the machine-readable format"
awk 'on { print } prev == "" && /^License: Expat$/ { on = 1 } { prev = $0 }' "$copyright" |
  sed 's/^ //; s/^\.$//' >"$work/licence.txt"
diff -q "$work/licence.txt" LICENSE >/dev/null || fail "the copyright file's licence differs from LICENSE"

# The example's cost file is found in the current directory.
status=0
(cd examples && "$root/usr/bin/tarveld" OFFICE.DWG </dev/null >"$work/OFFICE.LST") || status=$?
[ "$status" -eq 0 ] || fail "the packaged tarveld exits with $status on the example"
cmp "$work/OFFICE.LST" examples/OFFICE.LST || fail "the packaged tarveld's list differs from examples/OFFICE.LST"

echo "package: $deb ($arch) built, unpacked and checked"

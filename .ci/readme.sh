#!/usr/bin/env bash
# CI: the README's two commands, taken from the README itself and run as a
# newcomer runs them in a fresh clone: the first one's output must be the
# README's block byte for byte, and the packages the README names must be
# those that tools/deps.sh installs. The clone and its Release build stay in
# build-readme/clone, where .ci/run's later legs take the program from.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

fail() {
  echo "readme: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The indented command line that follows the paragraph naming it.
command_after() {
  awk -v intro="$1" '
    index($0, intro) == 1 { found = 1; next }
    found && /^    [^ ]/ { sub(/^    /, ""); print; exit }' README.md
}
first=$(command_after "Build the program and run it on the example drawing")
tests=$(command_after "Build everything and run every test:")
[ -n "$first" ] || fail "no first command in README.md"
[ -n "$tests" ] || fail "no test command in README.md"

# The block that follows "Build the program ...": the lines between the first
# fence after it and the next.
awk '
  index($0, "Build the program and run it on the example drawing") == 1 { found = 1; next }
  found && /^```$/ { if (inside) exit; inside = 1; next }
  inside { print }' README.md >"$work/block.txt"
[ -s "$work/block.txt" ] || fail "no output block after the first command in README.md"

# The packages of the README's table (its second column), and those of
# tools/deps.sh.
awk -F'|' '/^\| for \| packages \|$/ { on = 1; next } on && !/^\|/ { exit } on { print $3 }' README.md |
  grep -o '`[^`]*`' | tr -d '`' | sort >"$work/readme-packages.txt"
tools/deps.sh --list | sort >"$work/deps-packages.txt"
diff "$work/readme-packages.txt" "$work/deps-packages.txt" >"$work/packages.diff" ||
  fail "the README's packages (<) are not those of tools/deps.sh (>): $(cat "$work/packages.diff")"

# With the packages in place, the first command prints the block and nothing
# else, on standard output and standard error together.
./tools/deps.sh
clone=build-readme/clone
rm -rf "$clone"
git clone -q . "$clone"
start=$SECONDS
(cd "$clone" && bash -c "$first") >"$work/first.txt" 2>&1 || fail "the first command failed: $(cat "$work/first.txt")"
cmp "$work/first.txt" "$work/block.txt" || {
  diff "$work/block.txt" "$work/first.txt" >&2 || true
  fail "the first command's output differs from the README's block"
}
echo "readme: the first command printed the README's block in $((SECONDS - start)) s"

# The test command, in the same clone, as a newcomer runs it next.
start=$SECONDS
(cd "$clone" && bash -c "$tests") </dev/null
echo "readme: the test command passed in $((SECONDS - start)) s"

#!/usr/bin/env bash
# tools/deps.sh as a newcomer meets it, with apt-get and sudo stood in for
# by stubs that say how they were called: it names what it installs, lets
# apt-get's own lines through (no silent minute), and asks nothing.
#
#   deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d -t tarveld-deps-XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $* (frontend ${DEBIAN_FRONTEND:-unset})"
echo "Get:1 http://deb.example/ stub 1.0 [1 kB]"
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$work/bin/apt-get" "$work/bin/sudo"

missing=tarveld-test-no-such-package
got=$(env -u DEBIAN_FRONTEND PATH="$work/bin:$PATH" "$source_dir/tools/deps.sh" "$missing" 2>&1 </dev/null)
want="tools/deps.sh: installing 1 Debian package(s) with apt-get: $missing
apt-get -q update (frontend unset)
Get:1 http://deb.example/ stub 1.0 [1 kB]
apt-get -q -y install --no-install-recommends $missing (frontend noninteractive)
Get:1 http://deb.example/ stub 1.0 [1 kB]
tools/deps.sh: installed: $missing"
if [ "$got" != "$want" ]; then
  echo "FAIL: tools/deps.sh printed:"
  echo "$got"
  echo "--- instead of:"
  echo "$want"
  exit 1
fi

# --list names the packages, one a line, and installs nothing.
list=$(PATH="$work/bin:$PATH" "$source_dir/tools/deps.sh" --list)
case "$list" in
  *apt-get*) echo "FAIL: --list ran apt-get"; exit 1 ;;
esac
for p in cmake ninja-build g++ googletest; do
  grep -qx -- "$p" <<<"$list" || { echo "FAIL: --list lacks $p"; exit 1; }
done
echo "tools/deps.sh names what it installs and shows apt-get's lines"

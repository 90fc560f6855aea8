#!/bin/sh
# Installs the Debian packages that building and testing need, when missing,
# and says which it installs. Extra package names may be given as arguments.
# `tools/deps.sh --list` prints the list, one package a line, and installs
# nothing (the README names the same list).
set -e
need="cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev pkg-config libfuse3-dev fuse3 tmux nlohmann-json3-dev libxlsxwriter-dev python3 python3-ezdxf python3-openpyxl gdal-bin"
if [ "$1" = "--list" ]; then
  for p in $need; do echo "$p"; done
  exit 0
fi
need="$need $*"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
set -- $missing
echo "tools/deps.sh: installing $# Debian package(s) with apt-get:$missing"
# apt-get's own lines show where it is: a download or an unpack can take a
# minute, which must not pass in silence.
$sudo apt-get -q update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get -q -y install --no-install-recommends "$@"
echo "tools/deps.sh: installed:$missing"

#!/bin/sh
# Installs the Debian packages that building and testing need, when missing.
# Extra package names may be given as arguments.
set -e
need="cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev pkg-config libfuse3-dev fuse3 tmux nlohmann-json3-dev libxlsxwriter-dev python3 python3-ezdxf python3-openpyxl $*"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null

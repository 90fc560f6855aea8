#!/usr/bin/env bash
# Builds zlib and libxlsxwriter for the Windows cross build from their Debian
# sources, into the folder given, so that the Windows build writes workbooks
# too:
#   .ci/windows_xlsx.sh PREFIX      (then -DTARVELD_XLSX_PREFIX=PREFIX)
# The sources come through apt with a list of source archives of this
# script's own, so the machine's apt configuration is left as it is. Exits
# non-zero, having said why, when anything fails: the Windows build is then
# made without them and says "xlsx is not available in this build".
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "$1")
work="$prefix.work"
rm -rf "$work" && mkdir -p "$work/apt/lists/partial" "$work/src" "$prefix/lib" "$prefix/include"

./tools/deps.sh bzip2
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
  >"$work/apt/sources.list"
apt_own=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=-"
         -o "Dir::State::Lists=$work/apt/lists")
apt-get "${apt_own[@]}" update -qq
(cd "$work/src" && apt-get "${apt_own[@]}" source --download-only -qq zlib libxlsxwriter 2>/dev/null)

# zlib: the library's sources, compiled as they stand (the Debian tarball
# keeps no Windows makefile).
tar -xjf "$work"/src/zlib_*.orig.tar.bz2 -C "$work/src"
zlib=$(echo "$work"/src/zlib-*/)
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
         inftrees trees uncompr zutil; do
  x86_64-w64-mingw32-gcc-posix -O2 -c "$zlib/$f.c" -o "$work/$f.o"
done
x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" "$work"/*.o
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

# libxlsxwriter, static, with its locale-independent number writer.
tar -xzf "$work"/src/libxlsxwriter_*.orig.tar.gz -C "$work/src"
xlsx=$(echo "$work"/src/libxlsxwriter-*/)
cmake -S "$xlsx" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DUSE_DTOA_LIBRARY=ON \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/build" >/dev/null
cmake --install "$work/build" >/dev/null
rm -rf "$work"
echo "windows: libxlsxwriter and zlib built for the Windows build in $prefix"

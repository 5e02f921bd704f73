#!/usr/bin/env bash
# Builds a static libjpeg for mingw-w64 from Debian's libjpeg-turbo source package.
# Usage: tools/build-mingw-jpeg.sh DEPS_DIR
# Leaves DEPS_DIR/jpeg-mingw/{include,lib/libjpeg.a}; does nothing when they are already there.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
deps=$(cd "$1" && pwd)
prefix=$deps/jpeg-mingw

if [[ -f $prefix/lib/libjpeg.a && -f $prefix/include/jpeglib.h ]]; then
  exit 0
fi

source "$repo/tools/debian-source.sh"
mkdir -p "$deps/src"
cd "$deps/src"
source_dir=$deps/src/libjpeg-turbo
tarball=$(debian_source libjpeg-turbo "$source_dir")

echo "jpeg: building static libjpeg for mingw-w64 from $tarball"
# An absolute install prefix is needed: without one, configuring for Windows on Linux fails.
logged "$deps/jpeg-mingw-configure.log" cmake -Wno-dev -S "$source_dir" -B "$deps/jpeg-mingw-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF
logged "$deps/jpeg-mingw-build.log" cmake --build "$deps/jpeg-mingw-build" --target jpeg-static -j2

# Only the library was built, so install its four headers and the archive by hand.
mkdir -p "$prefix/include" "$prefix/lib"
cp "$source_dir"/{jpeglib.h,jmorecfg.h,jerror.h} "$deps/jpeg-mingw-build/jconfig.h" "$prefix/include/"
cp "$deps/jpeg-mingw-build/libjpeg.a" "$prefix/lib/libjpeg.a"

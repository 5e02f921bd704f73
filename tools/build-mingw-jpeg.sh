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

mkdir -p "$deps/src"
cd "$deps/src"
if ! compgen -G 'libjpeg-turbo_*.orig.tar.gz' >/dev/null; then
  echo "jpeg: fetching Debian's libjpeg-turbo source package"
  apt-get source --download-only -qq libjpeg-turbo 2> >(grep -v 'unsandboxed as root' >&2)
fi
tarball=$(compgen -G 'libjpeg-turbo_*.orig.tar.gz' | sort | tail -n 1)
source_dir=$deps/src/libjpeg-turbo
if [[ ! -f $source_dir/CMakeLists.txt ]]; then
  mkdir -p "$source_dir"
  tar -xzf "$tarball" -C "$source_dir" --strip-components=1
fi

# Runs a command with its output in a log file, which is shown when the command fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "jpeg: failed, see $log" >&2; return 1; }
}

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

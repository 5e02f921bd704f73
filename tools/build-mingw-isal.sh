#!/usr/bin/env bash
# Builds a static ISA-L (its igzip inflate, which the PNG reader's decompression stream uses) for
# mingw-w64 from Debian's libisal source package.
# Usage: tools/build-mingw-isal.sh DEPS_DIR
# Leaves DEPS_DIR/isal-mingw/{include/isa-l/igzip_lib.h,lib/libisal.a}; does nothing when they
# are already there.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
deps=$(cd "$1" && pwd)
prefix=$deps/isal-mingw

if [[ -f $prefix/lib/libisal.a && -f $prefix/include/isa-l/igzip_lib.h ]]; then
  exit 0
fi

source "$repo/tools/debian-source.sh"
mkdir -p "$deps/src"
cd "$deps/src"
source_dir=$deps/src/isa-l
tarball=$(debian_source libisal "$source_dir")

echo "isal: building static ISA-L for mingw-w64 from $tarball"
# The project's own makefile knows mingw-w64 (with nasm for the assembly); only the compression
# unit and the checksums it needs are built.
logged "$deps/isal-mingw-build.log" make -C "$source_dir" -f Makefile.unx -j2 \
  arch=mingw host_cpu=x86_64 units=igzip AS=nasm lib

mkdir -p "$prefix/include/isa-l" "$prefix/lib"
cp "$source_dir/include/igzip_lib.h" "$prefix/include/isa-l/"
cp "$source_dir/bin/isa-l.a" "$prefix/lib/libisal.a"

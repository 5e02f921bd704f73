#!/usr/bin/env bash
# Installs what building and testing Vestrel needs on Debian 12: the mingw-w64 cross compiler,
# Wine with an X server for running the Windows build, and the native libraries and tools.
# Installs only what is missing, so a second run takes about a second. Needs root when
# something is missing.
set -euo pipefail

packages=(
  # Windows build and Wine (see the notes on Wine in the project's shared folder)
  g++-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev nasm
  wine wine64 xvfb x11-apps imagemagick fonts-wine fonts-dejavu-core fonts-liberation
  # native build, tests, benchmarks and fuzzers
  g++ clang cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libgif-dev libisal-dev
  # apt-get source and make, for the libjpeg-turbo and ISA-L sources of the mingw build
  dpkg-dev make
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done

# The libjpeg-turbo and ISA-L sources come from Debian's source archive, which needs a deb-src
# entry.
has_deb_src() {
  grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources
}

if [[ ${#missing[@]} -eq 0 ]] && has_deb_src; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: missing packages or deb-src entry; run as root: $0" >&2
  [[ ${#missing[@]} -eq 0 ]] || echo "setup: missing: ${missing[*]}" >&2
  exit 1
fi

# The deb-src entries are the machine's own deb entries of its release, for source packages:
# the same archive (or mirror), components and key.
add_deb_src() {
  local release list sources
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $release ]] || release=bookworm
  source "$(dirname "$0")/deb-src-entries.sh"
  shopt -s nullglob
  list=$(vestrel_deb_src_entries "$release" /etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  sources=$(vestrel_deb_src_entries "$release" /etc/apt/sources.list.d/*.sources)
  shopt -u nullglob
  if [[ -z $list && -z $sources ]]; then
    echo "setup: no deb entry for $release to derive a deb-src entry from;" \
      "add a deb-src entry for $release main" >&2
    return 1
  fi
  echo "setup: adding deb-src entries for $release, derived from the deb entries"
  [[ -z $list ]] || printf '%s\n' "$list" >/etc/apt/sources.list.d/vestrel-deb-src.list
  [[ -z $sources ]] || printf '%s\n' "$sources" >/etc/apt/sources.list.d/vestrel-deb-src.sources
}

if ! has_deb_src; then
  add_deb_src
fi

echo "setup: apt-get update"
apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

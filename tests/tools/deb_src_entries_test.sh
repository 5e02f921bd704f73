#!/usr/bin/env bash
# The deb-src entries that tools/setup.sh derives from a machine's deb entries, for sources
# files of both formats: bash deb_src_entries_test.sh
set -euo pipefail
source "$(dirname "$0")/../../tools/deb-src-entries.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME EXPECTED FILE...: the entries derived for bookworm from FILE... are EXPECTED.
check() {
  local name=$1 expected=$2
  shift 2
  local actual
  actual=$(vestrel_deb_src_entries bookworm "$@")
  if [[ $actual == "$expected" ]]; then
    echo "ok: $name"
  else
    echo "FAILED: $name"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
    failures=$((failures + 1))
  fi
}

# A stock Debian 12 machine: its archive for the release and its updates, and the security
# archive. Only the release's suite is derived, with the same archive, components and key.
cat >"$work/debian.sources" <<'SOURCES'
Types: deb
# a comment inside the stanza
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
check "deb822, stock" "Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" "$work/debian.sources"

# A mirror with its key inline (continuation lines), both types in one stanza, field names in
# other letter cases; a disabled stanza and a third-party archive with a suite of its own.
cat >"$work/mirror.sources" <<'SOURCES'
types: deb deb-src
uris: https://mirror.example.org/debian/
suites: bookworm
components: main contrib
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NlOUXO
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://disabled.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: https://vendor.example/apt
Suites: stable
Components: main
SOURCES
mirror_entry="Types: deb-src
uris: https://mirror.example.org/debian/
Suites: bookworm
components: main contrib
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPL0BUBEADmW5NlOUXO
 -----END PGP PUBLIC KEY BLOCK-----"
check "deb822, mirror" "$mirror_entry" "$work/mirror.sources"

# Entries of several files are separate stanzas.
check "deb822, two files" "Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

$mirror_entry" "$work/debian.sources" "$work/mirror.sources"

# The one-line format: options (a key among them) stay as they are, comments and deb-src lines
# are skipped, other suites and archives are not derived.
cat >"$work/sources.list" <<'LIST'
# deb http://commented.example/debian bookworm main
deb http://ftp.example.de/debian/ bookworm main contrib non-free-firmware
deb-src http://ftp.example.de/debian/ bookworm-updates main
deb [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://local.example/debian bookworm main # a note
deb	http://ftp.example.de/debian/	bookworm-updates	main
deb http://security.debian.org/debian-security bookworm-security main
deb https://vendor.example/apt cloud-sdk-bookworm main
LIST
check "one-line" "deb-src http://ftp.example.de/debian/ bookworm main contrib non-free-firmware
deb-src [ arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://local.example/debian bookworm main" \
  "$work/sources.list"

# Nothing to derive from: no entry of the release, or no file at all.
printf 'deb https://vendor.example/apt stable main\n' >"$work/vendor.list"
check "nothing to derive" "" "$work/vendor.list" "$work/missing.list"

((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }

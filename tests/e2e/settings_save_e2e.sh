#!/usr/bin/env bash
# Runs settings_save_e2e with a target file that no process may replace: under Wine as root the
# read-only attribute stops nobody, so the file gets the Unix immutable flag, which is cleared
# again however the test ends. Without the flag (not root, a file system without it) the test
# of that target is skipped.
#   settings_save_e2e.sh EMULATOR PROGRAM FOLDER [PROGRAM'S OPTIONS...]
set -uo pipefail
emulator=$1 program=$2 folder=$(realpath -m "$3")
shift 3
mkdir -p "$folder"
target=$folder/read-only-report.txt
chattr -i "$target" 2>/dev/null
printf 'An earlier report, kept whole.\r\n' >"$target"
trap 'chattr -i "$target" 2>/dev/null' EXIT
arguments=()
if chattr +i "$target" 2>/dev/null; then arguments=(--immutable-target "$target"); fi
"$emulator" "$program" "${arguments[@]}" "$@"

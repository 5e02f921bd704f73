#!/usr/bin/env bash
# vestrel.com run from a Unix-like shell under Wine: $? is its exit code, its standard output
# and error redirected to files hold the usage and its messages.
#   cli_shell_e2e.sh VESTREL_COM
set -u
vestrel_com=$1
wine_run=$(dirname "$0")/../../tools/wine-run
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# expect CODE FIRST_LINE_OF_STDOUT FIRST_LINE_OF_STDERR ARGUMENTS...
expect() {
  local code=$1 output=$2 error=$3 status
  shift 3
  "$wine_run" "$vestrel_com" "$@" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
  local got_output got_error
  got_output=$(head -n 1 "$scratch/out" | tr -d '\r')
  got_error=$(head -n 1 "$scratch/err" | tr -d '\r')
  if [[ $status != "$code" || $got_output != "$output" || $got_error != "$error" ]]; then
    echo "vestrel.com $*: exit $status (want $code), stdout \"$got_output\" (want \"$output\"), stderr \"$got_error\" (want \"$error\")"
    failed=1
  else
    echo "vestrel.com $*: exit $status, as wanted"
  fi
}

expect 0 "Usage: vestrel [--title TEXT] [--start TEXT]" "" --help
expect 2 "" 'No window title begins with "No such window" (case counts).' \
  --grab --title "No such window"
exit $failed

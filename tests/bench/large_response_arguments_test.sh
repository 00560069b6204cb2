#!/usr/bin/env bash
# The large-response benchmark's arguments: large_response_arguments_test.sh PROGRAM README
# It prints the usage the README gives, and refuses what it cannot use before it starts.
set -u
program=$1
readme=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

usage=$(timeout 60 "$program" --help) || fail "--help did not end with status 0"
grep -qF "\`build/bench/$usage\`" "$readme" || fail "the README does not give \"build/bench/$usage\""
# No runs, not a number, a size past the response cap, one argument too many.
for arguments in "0" "x" "3 1.5x" "3 3" "1 2 3"; do
    # shellcheck disable=SC2086
    timeout 60 "$program" $arguments >/dev/null 2>&1
    status=$?
    [ "$status" = 2 ] || fail "arguments \"$arguments\" ended with status $status, not 2"
done
exit $((failures > 0))

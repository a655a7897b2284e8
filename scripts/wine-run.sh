#!/usr/bin/env bash
# Runs a program of the cross build under Wine: the emulator ctest starts the
# test programs with. Listing a test program's cases is tried again when it
# fails, printing what Wine said each time: in one full run on a loaded machine
# Wine failed to start a program it had started a moment before (exit 1,
# nothing printed). A test case itself is never run again.
set -u
[[ " $* " == *" --gtest_list_tests "* ]] || exec wine "$@"

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
  wine "$@" >"$out" 2>"$err"
  status=$?
  cat "$err" >&2
  if ((status == 0)); then
    cat "$out"
    exit 0
  fi
  echo "wine-run: listing the cases of $1 failed with $status (attempt $attempt of 3)" >&2
  sleep 2
done
cat "$out"
exit "$status"

#!/usr/bin/env bash
# Runs a program of the cross build under Wine: the emulator ctest starts the
# test programs with.
# - A test case's output goes to a file, shown when it ends, so that nothing
#   Wine starts beside it (its server, desktop and tray, which outlive the
#   program) holds ctest's output open. After VEMRA_TEST_DEADLINE seconds
#   (default 60) the case is ended, the processes of its desktop session
#   (scripts/with-desktop.sh) printed first.
# - Listing a test program's cases is tried again when it fails, printing what
#   Wine said each time: in one full run on a loaded machine Wine failed to
#   start a program it had started a moment before (exit 1, nothing printed).
#   A test case itself is never run again.
set -u
# shellcheck source=scripts/lib/wait.sh
source "$(dirname "$0")/lib/wait.sh"

# A server that Wine starts by itself ends the moment its last program does,
# and a program starting just then loses it ("wine client error:0: recvmsg:
# Connection reset by peer"). One that stays a minute after its last program
# serves every case of a run; the desktop session's end ends it with the rest.
wineserver -p60 2>/dev/null

if [[ " $* " != *" --gtest_list_tests "* ]]; then
  deadline=${VEMRA_TEST_DEADLINE:-60}
  output=$(mktemp)
  trap 'rm -f "$output"' EXIT
  wine "$@" </dev/null >"$output" 2>&1 &
  program=$!
  status=0
  wait_with_deadline "$program" "$deadline" || status=$?
  if ((!deadline_passed)); then
    cat "$output"
    exit "$status"
  fi
  cat "$output"
  echo
  echo "==== TIMEOUT: the test program ran past its deadline of $deadline s under Wine: $*"
  if [[ -n ${VEMRA_SESSION:-} ]]; then
    # shellcheck source=scripts/private-session.sh
    source "$(dirname "$0")/private-session.sh"
    # shellcheck disable=SC2034 # read by private_session_processes
    session_folder=$VEMRA_SESSION
    echo "---- the processes of the desktop session (pid, parent, elapsed, state, command):"
    # shellcheck disable=SC2046
    private_session_describe $(private_session_processes)
  fi
  kill -KILL "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  exit 124
fi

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

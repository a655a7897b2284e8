#!/usr/bin/env bash
# Runs one test program for ctest (every native test goes through it):
# - in a folder of its own with a short name: its home, XDG folders, temporary
#   files and runtime folder, so tests running side by side share nothing;
# - on a private D-Bus session bus of its own that starts no service;
# - with its output in a log file in that folder, shown when it ends, so that
#   nothing it leaves running can hold the test runner's output open;
# - ended after VEMRA_TEST_DEADLINE seconds (default 60), its threads' stacks
#   and the processes it started printed first.
# What it started and is still running when it ends is ended too.
# Usage: run_test.sh PROGRAM [ARGS...]
set -uo pipefail
source "$(dirname "$0")/../../../scripts/private-session.sh"
# shellcheck source=scripts/lib/wait.sh
source "$(dirname "$0")/../../../scripts/lib/wait.sh"

deadline=${VEMRA_TEST_DEADLINE:-60}
private_session_begin
trap 'private_session_end 1; rm -rf "$session_folder"' EXIT
# ended from outside (ctest's own time-out, an interrupt): the same clean-up
trap 'exit 143' TERM HUP PIPE
trap 'exit 130' INT
mkdir -m 700 "$session_folder"/{home,tmp,cache,config,data,state}
export HOME=$session_folder/home TMPDIR=$session_folder/tmp XDG_CACHE_HOME=$session_folder/cache \
  XDG_CONFIG_HOME=$session_folder/config XDG_DATA_HOME=$session_folder/data \
  XDG_STATE_HOME=$session_folder/state
output=$session_folder/output.log
private_session_bus "$session_folder/bus.log" || exit 1

setsid "$@" </dev/null >"$output" 2>&1 &
program=$!
status=0
wait_with_deadline "$program" "$deadline" || status=$?

if ((!deadline_passed)); then
  cat "$output"
  # What ends with the program (its web processes) gets two seconds to go.
  until_time=$((SECONDS + 2))
  while left=$(private_session_processes "$session_bus_pid") && [[ -n $left ]] &&
    ((SECONDS < until_time)); do
    sleep 0.1
  done
  if [[ -n $left ]]; then
    echo "---- still running when the test program ended, now ended:"
    # shellcheck disable=SC2086
    private_session_describe $left
  fi
  exit "$status"
fi

cat "$output"
echo
echo "==== TIMEOUT: the test program ran past its deadline of $deadline s: $*"
echo "---- the stacks of its threads:"
timeout 60 gdb -p "$program" -batch -nx -ex "set pagination off" -ex "thread apply all bt" 2>&1 |
  grep -vE '^\[(New LWP|Thread debugging|Inferior)|^Using host libthread_db'
echo "---- the processes of the test (pid, parent, elapsed, state, command):"
# shellcheck disable=SC2046
private_session_describe $(private_session_processes)
disown "$program"
kill -KILL "$program" 2>/dev/null
exit 124

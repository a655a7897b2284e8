# shellcheck shell=bash
# Waits shared by the scripts and the tests that run the program or its back
# end. Sourced; defines functions only.

# Runs the command until it succeeds, for at most the given seconds, trying
# again every EVENTUALLY_INTERVAL seconds (default 0.25).
eventually() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep "${EVENTUALLY_INTERVAL:-0.25}"
  done
}

# Waits until the URL answers with success, trying TRIES times (default 100)
# every 0.1 s; fails if it never did.
wait_for_url() {
  local url=$1 tries=${2:-100}
  for _ in $(seq 1 "$tries"); do
    curl -sf -o /dev/null "$url" && return 0
    sleep 0.1
  done
  return 1
}

# Waits for the background process PID for at most SECONDS. Returns its exit
# status when it ended in time (deadline_passed=0); otherwise leaves it running
# and sets deadline_passed=1.
# shellcheck disable=SC2034 # deadline_passed is read by the caller
wait_with_deadline() {
  local pid=$1 seconds=$2 timer ended="" status
  sleep "$seconds" &
  timer=$!
  wait -n -p ended "$pid" "$timer"
  status=$?
  if [[ $ended == "$pid" ]]; then
    kill "$timer" 2>/dev/null
    wait "$timer" 2>/dev/null
    deadline_passed=0
    return "$status"
  fi
  deadline_passed=1
}

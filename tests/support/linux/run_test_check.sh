#!/usr/bin/env bash
# Checks the test runner (run_test.sh) with small stand-in test programs: what
# a test leaves running, daemons included, cannot keep it from ending and is
# ended; a test past its deadline is ended with its stacks and processes shown;
# each test has a short folder and a bus of its own on which nothing is started
# by activation.
set -uo pipefail
runner=$(dirname "$0")/run_test.sh
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# A process left behind may stay a zombie for a while under init: that is ended.
running() {
  local state
  state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]
}

# A program that leaves a process behind holding its output, and names it.
for leaver in 'sleep 300 & echo "left $!"' 'setsid sleep 300 & echo "left $!"' \
  '(sleep 300 & echo "left $!") &'; do
  started=$SECONDS
  out=$(timeout 60 "$runner" bash -c "$leaver"$'\n'"sleep 0.2")
  status=$?
  left=$(sed -n 's/^left //p' <<<"$out")
  ((status == 0)) || fail "[$leaver] ended with $status: $out"
  ((SECONDS - started < 60)) || fail "[$leaver] took $((SECONDS - started)) s"
  # shellcheck disable=SC2015 # fails as well when no process was reported
  [[ -n $left ]] && ! running "$left" || fail "[$leaver] left process $left still runs"
  grep -q "still running when the test program ended" <<<"$out" || fail "[$leaver] not reported: $out"
done

# A program past its deadline: its stacks and processes are shown, and it ends.
out=$(VEMRA_TEST_DEADLINE=2 timeout 120 "$runner" bash -c 'sleep 300 & echo "left $!"; wait')
status=$?
left=$(sed -n 's/^left //p' <<<"$out")
((status == 124)) || fail "a test past its deadline ended with $status"
grep -q "TIMEOUT: the test program ran past its deadline of 2 s" <<<"$out" || fail "no time-out report: $out"
grep -qE '^#[0-9]+ ' <<<"$out" || fail "no stack frames in: $out"
grep -q "sleep 300" <<<"$out" || fail "its processes are not listed: $out"
# shellcheck disable=SC2015 # fails as well when no process was reported
[[ -n $left ]] && ! running "$left" || fail "the timed-out test's process $left still runs"

# The test's own short folder and bus; the exit status passes through.
out=$("$runner" bash -c 'echo "home $HOME"; echo "bus $DBUS_SESSION_BUS_ADDRESS"
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>&1
  exit 3')
status=$?
((status == 3)) || fail "the exit status 3 came back as $status"
home=$(sed -n 's/^home //p' <<<"$out")
[[ $home =~ ^/tmp/vt-[A-Za-z0-9]{6}/home$ ]] || fail "home folder $home"
grep -q "^bus unix:path=${home%/home}/" <<<"$out" || fail "the bus is not in the test's folder: $out"
grep -q "ServiceUnknown" <<<"$out" || fail "the accessibility bus was started on the test's bus: $out"
[[ ! -e $home ]] || fail "the test's folder $home is left"

((failures == 0)) && echo "the test runner: all checks passed"
((failures == 0))

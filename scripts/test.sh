#!/usr/bin/env bash
# Builds everything and runs every test suite of the project, in three lanes
# side by side. Each step's output goes to its log in build/test-logs; the
# console says when each step starts and ends, and at the end shows the whole
# output of every step that failed, then the lines that name what failed.
# Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
# At most six parallel jobs (JOBS sets fewer): the machine is shared with other builds.
jobs=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}

logs=build/test-logs
rm -rf "$logs" && mkdir -p "$logs"

source scripts/private-session.sh

# Runs a step in a session of its own (scripts/private-session.sh), its output
# kept in LOG; whatever the step leaves running is ended when it ends.
in_session() {
  local log=$1
  shift
  (
    private_session_begin
    "$@" >"$log" 2>&1 </dev/null
    status=$?
    private_session_end 5
    rm -rf "$session_folder"
    exit $status
  )
}

# The lanes below run side by side; each step writes a line to $results
# (number, seconds, result, name, log), read back in order at the end.
results=$logs/results
: >"$results"

# step NUMBER NAME COMMAND...: runs a step, says when it starts and how it
# ended, with what failed; fails when the step does.
step() {
  local number=$1 name=$2 log started=$SECONDS result=passed
  shift 2
  log=$logs/$number-${name//[^A-Za-z0-9]/-}.log
  echo "==== $name: started"
  in_session "$log" "$@" || result=FAILED
  echo "==== $name: $result in $((SECONDS - started)) s"
  if [[ $result == FAILED ]]; then
    what_failed "$log" | sed 's/^/    /'
  fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$number" $((SECONDS - started)) "$result" "$name" "$log" >>"$results"
  [[ $result == passed ]]
}

# The lines of a failed suite's output that name what failed (the runners'
# own failure marks), or its last lines when none matches; colours removed.
what_failed() {
  local lines
  lines=$(sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$1" |
    grep -E '(\(Failed\)|\(SEGFAULT\)|\(Timeout\)|\(Subprocess aborted\)|\(Not Run\)|\[  FAILED  \]|^ *FAIL |^ *(×|✗|✖) |AssertionError|^ *Error: |❯ [^ ]+\.test\.[jt]sx?:[0-9]+|: error: |FAILED$)' |
    grep -v '^==== ' | uniq | head -n 30)
  if [[ -n $lines ]]; then echo "$lines"; else tail -n 15 "$1"; fi
}
# Fixed ports (the Revit endpoint's 47823) and a display of its own: the desktop
# tests run in a network namespace of their own where the machine gives one.
in_own_network() {
  if unshare -n true 2>/dev/null; then
    unshare -n bash -c 'ip link set lo up && exec "$0" "$@"' "$@"
  else
    "$@"
  fi
}
native_build() {
  cmake --preset debug >/dev/null && cmake --build --preset debug -j "$jobs"
}
# The release preset (the program and the benchmarks at -O3) must build too.
release_build() {
  cmake --preset release >/dev/null && nice -n 10 cmake --build --preset release -j "$jobs"
}
# A figure to read, not a test: the built page's sizes beside their budgets.
page_size() {
  echo "==== page size"
  node bench/page/page_size.mjs build/debug/frontend-dist || echo "(no built page to measure)"
}
native_unit() { ctest --preset debug -L unit -j "$jobs"; }
# Side by side, but the cases of the one shared desktop (resource lock
# `desktop`) run one at a time.
native_integration() {
  in_own_network scripts/with-desktop.sh ctest --preset debug -L integration --timeout 120 -j "$jobs"
}
asan_unit() {
  cmake --preset asan >/dev/null && nice -n 10 cmake --build --preset asan --target vemra_unit_tests -j "$jobs" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --preset unit-asan -j "$jobs"
}
windows_build_and_test() {
  export WINEPREFIX=$PWD/build/wine-prefix WINEDEBUG=-all
  # Win32 tray icons dock under Wine only into a tray host of fixed width.
  cmake --preset windows >/dev/null && nice -n 10 cmake --build --preset windows -j "$jobs" &&
    TRAY_WIDTH=64 in_own_network scripts/with-desktop.sh bash -c '
      # A new prefix: its first boot, and the end of what that boot started.
      if [[ ! -f $WINEPREFIX/system.reg ]]; then
        WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i && timeout 60 wineserver -w
      fi
      # The integration tests start design tools of one name: one at a time.
      ctest --preset windows -L unit -j '"$jobs"' --timeout 120 &&
        ctest --preset windows -L integration --timeout 120'
}
npm_suite() { (cd "$1" && npm test --silent); }
# Builds and scripts of their own (release.sh, the fuzzers) take as many jobs.
export JOBS=$jobs

# Three lanes side by side, of about the same length: the debug build, what
# runs it and the fuzzers; the release and sanitizer builds; the checks that
# need no build, then the Windows build. Each step's output is in its log; a
# lane's steps run in order, and the debug build's tests wait for it.
debug_lane() {
  step 03 "native build" native_build
  nice -n 10 bash -c 'step 05 "C++ static analysis (clang-tidy)" scripts/tidy.sh' &
  page_size
  step 06 "native unit tests" native_unit
  step 07 "native integration tests" native_integration
  step 08 "the panel in the real program" scripts/check-real-panel.sh
  step 09 "the update path in the real program" scripts/check-real-update.sh
  [[ -x e2e/run.sh ]] && step 10 "end-to-end tests" e2e/run.sh
  step 14 "fuzzing, short run" nice -n 10 tests/fuzz/run.sh 15
  wait
}
builds_lane() {
  step 11 "release build" release_build
  step 12 "unit tests under AddressSanitizer and UBSan" asan_unit
}
checks_lane() {
  step 01 "C++ format check" scripts/format-check.sh
  step 02 "shell scripts (shellcheck)" scripts/shellcheck.sh
  step 15 "front-end lint and type check" bash -c 'cd frontend && npm run --silent lint'
  step 16 "front-end tests" npm_suite frontend
  [[ -f devserver/package.json ]] && step 17 "local back-end tests" npm_suite devserver
  step 13 "Windows build, tests under Wine" windows_build_and_test
}
export -f step in_session what_failed private_session_begin private_session_processes \
  private_session_describe private_session_end
export logs results

debug_lane &
builds_lane &
checks_lane &
wait

echo
echo "==== the steps' times (logs in $logs)"
sort -n "$results" | while IFS=$'\t' read -r _ seconds result name _; do
  printf '%6d s  %-6s  %s\n' "$seconds" "$result" "$name"
done
echo "$(printf '%6d s' "$SECONDS")  in all"
echo
failed=() failed_logs=()
while IFS=$'\t' read -r _ _ result name log; do
  [[ $result == passed ]] && continue
  failed+=("$name")
  failed_logs+=("$log")
done < <(sort -n "$results")
for log in "${failed_logs[@]}"; do
  echo "---- the whole output of $log"
  cat "$log"
  echo
done
for log in "${failed_logs[@]}"; do
  echo "---- what failed in $log"
  what_failed "$log"
done
if ((${#failed[@]})); then
  printf 'FAILED suites: %s\n' "$(IFS=,; echo "${failed[*]}")"
  exit 1
fi
echo "All suites passed."

#!/usr/bin/env bash
# Builds everything and runs every test suite of the project; each runner
# prints its own summary. Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
# At most six parallel jobs (JOBS sets fewer): the machine is shared with other builds.
jobs=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
failed=()

logs=build/test-logs
rm -rf "$logs" && mkdir -p "$logs"

source scripts/private-session.sh

# Runs a step in a session of its own (scripts/private-session.sh), its output
# shown and kept in LOG; whatever the step leaves running is ended when it
# ends, so nothing can hold the output open after it.
in_session() {
  local log=$1
  shift
  (
    private_session_begin
    exec {out}> >(exec tee "$log")
    tee_pid=$!
    "$@" >&"$out" 2>&1
    status=$?
    exec {out}>&-
    private_session_end 5 "$tee_pid"
    wait "$tee_pid"
    rm -rf "$session_folder"
    exit $status
  )
}

step() {
  local name=$1
  shift
  local log started=$SECONDS result
  log=$logs/$(printf '%02d' $((${#steps[@]} + 1)))-${name//[^A-Za-z0-9]/-}.log
  steps+=("$name")
  echo
  echo "==== $name"
  if in_session "$log" "$@"; then
    result=passed
  else
    result=FAILED
    failed+=("$name")
    failed_logs+=("$log")
  fi
  times+=("$(printf '%6d s  %-6s  %s' $((SECONDS - started)) "$result" "$name")")
  echo "==== $name: $result in $((SECONDS - started)) s"
}
steps=()
failed_logs=()
times=()

# The lines of a failed suite's output that name what failed (the runners'
# own failure marks), or its last lines when none matches; colours removed.
what_failed() {
  local lines
  lines=$(sed 's/\x1b\[[0-9;]*[A-Za-z]//g' "$1" |
    grep -E '(\(Failed\)|\(SEGFAULT\)|\(Timeout\)|\(Subprocess aborted\)|\(Not Run\)|\[  FAILED  \]|^ *FAIL |^ *(×|✗|✖) |AssertionError|^ *Error: |❯ [^ ]+\.test\.[jt]sx?:[0-9]+|: error: |FAILED$)' |
    grep -v '^==== ' | uniq | head -n 30)
  if [[ -n $lines ]]; then echo "$lines"; else tail -n 15 "$1"; fi
}
native_build() {
  cmake --preset debug >/dev/null && cmake --build --preset debug -j "$jobs"
}
# The release preset (the program and the benchmarks at -O3) must build too.
release_build() {
  cmake --preset release >/dev/null && cmake --build --preset release -j "$jobs"
}
# A figure to read, not a test: the built page's sizes beside their budgets.
page_size() {
  echo
  echo "==== page size"
  node bench/page/page_size.mjs build/debug/frontend-dist ||
    echo "(no built page to measure)"
}
native_unit() { ctest --preset debug -L unit -j "$jobs"; }
# Side by side, but the cases of the one shared desktop (resource lock
# `desktop`) run one at a time.
native_integration() {
  scripts/with-desktop.sh ctest --preset debug -L integration --timeout 120 -j "$jobs"
}
asan_unit() {
  cmake --preset asan >/dev/null && cmake --build --preset asan -j "$jobs" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --preset unit-asan -j "$jobs"
}
windows_build_and_test() {
  export WINEPREFIX=$PWD/build/wine-prefix WINEDEBUG=-all
  # Win32 tray icons dock under Wine only into a tray host of fixed width.
  cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs" &&
    TRAY_WIDTH=64 scripts/with-desktop.sh bash -c '
      # A new prefix: its first boot, and the end of what that boot started.
      if [[ ! -f $WINEPREFIX/system.reg ]]; then
        WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i && timeout 60 wineserver -w
      fi
      # The integration tests start design tools of one name: one at a time.
      ctest --preset windows -L unit -j '"$jobs"' --timeout 120 &&
        ctest --preset windows -L integration --timeout 120'
}
npm_suite() { (cd "$1" && npm test --silent); }

step "C++ format check" scripts/format-check.sh
step "shell scripts (shellcheck)" scripts/shellcheck.sh
step "native build" native_build
page_size
step "release build" release_build
step "C++ static analysis (clang-tidy)" scripts/tidy.sh
step "native unit tests" native_unit
step "native integration tests" native_integration
step "fuzzing, short run" tests/fuzz/run.sh 15
step "unit tests under AddressSanitizer and UBSan" asan_unit
step "Windows build, tests under Wine" windows_build_and_test
step "front-end lint and type check" bash -c 'cd frontend && npm run --silent lint'
step "front-end tests" npm_suite frontend
step "the panel in the real program" scripts/check-real-panel.sh
step "the update path in the real program" scripts/check-real-update.sh
[[ -f devserver/package.json ]] && step "local back-end tests" npm_suite devserver
[[ -x e2e/run.sh ]] && step "end-to-end tests" e2e/run.sh

echo
echo "==== the steps' times (logs in $logs)"
printf '%s\n' "${times[@]}"
echo "$(printf '%6d s' "$SECONDS")  in all"
echo
if ((${#failed[@]})); then
  for index in "${!failed[@]}"; do
    echo "---- what failed in ${failed[$index]} (whole output: ${failed_logs[$index]})"
    what_failed "${failed_logs[$index]}"
  done
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."

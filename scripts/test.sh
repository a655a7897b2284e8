#!/usr/bin/env bash
# Builds everything and runs every test suite of the project; each runner
# prints its own summary. Exits non-zero when any suite fails.
set -uo pipefail
cd "$(dirname "$0")/.."
# At most six parallel jobs (JOBS sets fewer): the machine is shared with other builds.
jobs=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
failed=()

step() {
  local name=$1
  shift
  echo
  echo "==== $name"
  if "$@"; then
    echo "==== $name: passed"
  else
    echo "==== $name: FAILED"
    failed+=("$name")
  fi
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
native_integration() {
  scripts/with-desktop.sh ctest --preset debug -L integration --timeout 300
}
asan_unit() {
  cmake --preset asan >/dev/null && cmake --build --preset asan -j "$jobs" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --preset unit-asan -j "$jobs"
}
windows_build_and_test() {
  export WINEPREFIX=$PWD/build/wine-prefix WINEDEBUG=-all
  cmake --preset windows >/dev/null && cmake --build --preset windows -j "$jobs" &&
    scripts/with-desktop.sh bash -c '
      [[ -f $WINEPREFIX/system.reg ]] || WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i
      # The integration tests start design tools of one name: one at a time.
      ctest --preset windows -L unit -j '"$jobs"' --timeout 300 &&
        ctest --preset windows -L integration --timeout 300'
}
npm_suite() { (cd "$1" && npm test --silent); }

step "C++ format check" scripts/format-check.sh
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
[[ -f devserver/package.json ]] && step "local back-end tests" npm_suite devserver
[[ -x e2e/run.sh ]] && step "end-to-end tests" e2e/run.sh

echo
if ((${#failed[@]})); then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "All suites passed."

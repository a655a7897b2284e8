#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) and runs
# each for the given number of seconds (default 20) from its seed corpus.
# New inputs go to build/fuzz/corpus-*/, never into the committed seeds.
#   tests/fuzz/run.sh          # the short run of make test
#   tests/fuzz/run.sh 3600     # an hour per target
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
build=build/fuzz
CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in endpoint_request title_parser; do
  work=$build/corpus-$target
  mkdir -p "$work"
  echo "fuzz_$target: ${seconds}s"
  "$build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/crash-$target-" -print_final_stats=0 \
    "$work" "tests/fuzz/corpus/$target" 2>&1 | grep -E '^(INFO: seed|#[0-9]+ +DONE|==|SUMMARY|Done)' || true
  [[ ${PIPESTATUS[0]} -eq 0 ]] || { echo "fuzz_$target found a failure (see $build/crash-$target-*)"; exit 1; }
done

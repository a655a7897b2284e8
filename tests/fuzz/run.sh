#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) and runs
# every target from its seed corpus and dictionary, then prints each one's
# figures. New inputs go to build/fuzz/corpus-*/, never into the committed seeds.
#   tests/fuzz/run.sh 15               # 15 s shared by all targets (make test)
#   tests/fuzz/run.sh --each 1200      # 20 min per target
#   tests/fuzz/run.sh --each 600 version minisign   # chosen targets only
# FUZZ_RUNS=N also ends each target after N inputs, whichever comes first.
set -euo pipefail
cd "$(dirname "$0")/../.."
each=0
if [[ ${1:-} == --each ]]; then
  each=1
  shift
fi
seconds=${1:-20}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in tests/fuzz/fuzz_*.cpp; do
    name=${source##*/fuzz_}
    targets+=("${name%.cpp}")
  done
fi
if ((!each)); then
  seconds=$((seconds / ${#targets[@]}))
  ((seconds > 0)) || seconds=1
fi

build=build/fuzz
CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
build_log=$build/build-log.txt
cmake --build "$build" -j "${JOBS:-3}" --target "${targets[@]/#/fuzz_}" >"$build_log" 2>&1 ||
  { grep -E "error|FAILED" "$build_log" | head -n 30; echo "the fuzz build failed (see $build_log)"; exit 1; }
# The targets that write files do it in memory where the system allows.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  TMPDIR=$(mktemp -d /dev/shm/vemra-fuzz-XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  work=$build/corpus-$target
  log=$build/log-$target.txt
  mkdir -p "$work"
  dictionary=()
  run_limit=()
  [[ -n ${FUZZ_RUNS:-} ]] && run_limit=(-runs="$FUZZ_RUNS")
  [[ -f tests/fuzz/dict/$target.dict ]] && dictionary=(-dict="tests/fuzz/dict/$target.dict")
  status=0
  began=$SECONDS
  "$build/fuzz_$target" -max_total_time="$seconds" "${run_limit[@]}" -max_len=4096 -timeout=30 \
    -artifact_prefix="$build/crash-$target-" -print_final_stats=1 "${dictionary[@]}" \
    "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  elapsed=$((SECONDS - began))
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
  inputs=$(find "$work" -type f | wc -l)
  echo "fuzz_$target: ${executed:-0} inputs run in ${elapsed} s, corpus $inputs, peak ${rss:-?} MB"
  if ((status != 0)); then
    grep -E '^(==|SUMMARY|#[0-9]+ +DONE|Test unit written|artifact_prefix)' "$log" | head -n 20
    echo "fuzz_$target found a failure (whole output: $log; input: $build/crash-$target-*)"
    exit 1
  fi
done

#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the program's own sources with the debug
# build's compile commands; fails, naming the findings, when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
[[ -f build/debug/compile_commands.json ]] || cmake --preset debug >/dev/null
output=$(mktemp)
trap 'rm -f "$output"' EXIT
if run-clang-tidy -p build/debug -j "$jobs" -quiet \
  -extra-arg=-include -extra-arg="$PWD/scripts/tidy/source_location.hpp" \
  "$PWD/src/" >"$output" 2>&1 &&
  ! grep -q 'warning:\|error:' "$output"; then
  echo "clang-tidy: no findings."
else
  grep -E 'warning:|error:' -A3 "$output" | sed 's/\x1b\[[0-9;]*m//g'
  exit 1
fi

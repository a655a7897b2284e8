#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks, printing their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
scripts/with-desktop.sh python3 bench/startup/measure.py build/release/bin
for script in bench/*/run.sh; do
  [[ -x $script ]] && "$script" build/release
done

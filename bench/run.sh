#!/usr/bin/env bash
# Builds the release preset and runs every benchmark (each folder's run.sh),
# printing their figures. The benchmarks open loopback ports (the local back
# end, the program's endpoint), so as root they run in a network namespace of
# their own, where they meet no other program's ports.
# Usage: bench/run.sh [ARGUMENTS FOR bench/startup/measure.py]
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${BENCH_IN_NAMESPACE:-} ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-4}"
  if [[ $(id -u) -eq 0 ]]; then
    exec unshare -n env BENCH_IN_NAMESPACE=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
  fi
fi
for script in bench/page/run.sh bench/monitor/run.sh; do
  echo
  echo "==== $script"
  "$script" build/release
done
echo
echo "==== bench/startup/run.sh"
bench/startup/run.sh build/release "$@"

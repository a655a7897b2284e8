#!/usr/bin/env bash
# Builds the release preset and prints the activity monitor's figures: the
# endpoint's request rate beside minimal servers, and the cost of a watcher
# pass against the number of processes (under a virtual desktop, so that the
# foreground query talks to a real X server).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null && cmake --build --preset release --target bench_monitor_endpoint bench_monitor_watcher_pass >/dev/null
build/release/bin/bench_monitor_endpoint "${1:-5}"
scripts/with-desktop.sh build/release/bin/bench_monitor_watcher_pass --benchmark_min_time=1

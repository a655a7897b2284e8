#!/usr/bin/env bash
# Prints the activity monitor's figures from a built release tree: the
# endpoint's request rate beside minimal servers, and a watcher pass beside a
# bare walk of /proc at several process counts (under a virtual desktop, so
# that the foreground and idle queries talk to a real X server), and the
# endpoint under 100,000 posts beside misbehaving clients.
# Usage: bench/monitor/run.sh [BUILD_DIR [SECONDS_PER_RUN]]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
"$build/bin/bench_monitor_endpoint" "${2:-2}"
scripts/with-desktop.sh "$build/bin/bench_monitor_watcher_pass"
"$build/bin/bench_monitor_endpoint_load"

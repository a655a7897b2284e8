#!/usr/bin/env bash
# Builds and starts the program on the current display, with the local back end
# and its demo data. Without a display it starts a virtual desktop and says how
# to look at it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

if [[ -x devserver/run-demo.sh ]]; then
  devserver/run-demo.sh &
  pids+=($!)
fi

if [[ -z ${DISPLAY:-} ]]; then
  echo "No display: starting a virtual desktop."
  exec scripts/with-desktop.sh bash -c '
    echo "Virtual desktop on $DISPLAY. To look at it: DISPLAY=$DISPLAY import -window root shot.png"
    build/debug/bin/vemra-tandem'
fi
build/debug/bin/vemra-tandem

#!/usr/bin/env bash
# Builds and starts the program on the current display, with the local back end
# and its demo data. Without a display it starts a virtual desktop and says how
# to look at it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"

backend_pid=""
cleanup() { [[ -n $backend_pid ]] && kill "$backend_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [[ -x devserver/run-demo.sh ]]; then
  devserver/run-demo.sh &
  backend_pid=$!
  for _ in $(seq 1 100); do
    curl -sf -o /dev/null http://127.0.0.1:54321/health && break
    sleep 0.1
  done
fi

if [[ -n ${DISPLAY:-} ]]; then
  build/debug/bin/vemra-tandem
else
  echo "No display: starting a virtual desktop with a window manager and a tray host."
  scripts/with-desktop.sh bash -c '
    echo "Virtual desktop on DISPLAY=$DISPLAY. To look at it:"
    echo "  DISPLAY=$DISPLAY import -window root shot.png"
    build/debug/bin/vemra-tandem'
fi

#!/usr/bin/env bash
# Builds and starts the program on the current display, with the local back end
# and its demo data. Without a display it starts a virtual desktop and says how
# to look at it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"

backend_pid=""
cleanup() { if [[ -n $backend_pid ]]; then kill "$backend_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

if [[ -x devserver/run-demo.sh ]]; then
  # The program's updater reads the release manifest as it starts: wait until
  # the back end has published it, not just until it answers.
  # shellcheck source=scripts/demo-session.sh
  source scripts/demo-session.sh
  mkdir -p build/run
  start_demo_backend build/run "$PWD/build/devserver-data"
  cat build/run/backend.log
  echo "(the local back end's further output: build/run/backend.log)"
fi

if [[ -n ${DISPLAY:-} ]]; then
  build/debug/bin/vemra-tandem
else
  echo "No display: starting a virtual desktop with a window manager and a tray host."
  # The virtual desktop keeps its data (store files, keyring) in build/run-home
  # across runs, with its own unlocked keyring as a desktop login would give.
  mkdir -p build/run-home
  XDG_DATA_HOME=$PWD/build/run-home scripts/with-desktop.sh bash -c '
    echo "${VEMRA_RUN_KEYRING_PASSWORD:-vemra-local-desktop}" |
      gnome-keyring-daemon --unlock --components=secrets >/dev/null
    echo "Virtual desktop on DISPLAY=$DISPLAY. To look at it:"
    echo "  DISPLAY=$DISPLAY import -window root shot.png"
    build/debug/bin/vemra-tandem'
fi

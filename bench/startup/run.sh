#!/usr/bin/env bash
# Prints the start-up and idle figures of the program beside the minimal
# program: under a virtual desktop with an unlocked keyring of its own and a
# data folder of its own, with the local back end and its demo data on the
# address the program is built with. Arguments after the build folder go to
# measure.py (--runs N, --settle SECONDS, --idle SECONDS; --idle 0 skips idle).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
shift || true

work=$(mktemp -d)
backend=""
cleanup() {
  [[ -n $backend ]] && kill "$backend" 2>/dev/null && wait "$backend" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

node devserver/src/main.js --in-memory >"$work/devserver.log" 2>&1 &
backend=$!
# shellcheck source=scripts/lib/wait.sh
source scripts/lib/wait.sh
wait_for_url http://127.0.0.1:54321/health 300 || {
  echo "the local back end did not start:" >&2
  cat "$work/devserver.log" >&2
  exit 1
}

mkdir -p "$work/data"
XDG_DATA_HOME=$work/data scripts/with-desktop.sh bash -c '
  echo bench-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec python3 bench/startup/measure.py "$@"' measure "$build/bin" "$@"

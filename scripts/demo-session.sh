# shellcheck shell=bash
# Shell functions for the real-program checks: the local back end with its demo
# data, and the virtual desktop the program runs on. Sourced by
# scripts/check-real-panel.sh, scripts/check-real-update.sh and scripts/run.sh.

# In a network namespace of its own: brings its loopback up, makes the work
# folder /tmp/NAME.XXXXXX (sets work), and on exit ends the back end started
# by start_demo_backend and removes the folder.
begin_backend_stage() {
  ip link set lo up
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  backend_pid=""
  trap end_backend_stage EXIT
}
end_backend_stage() {
  [[ -n $backend_pid ]] && kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
  rm -rf "$work"
}

# Starts the local back end with its demo data in DATA (default WORK/backend)
# and waits until it takes sign-ins, which it says once its release manifest is
# published; sets backend_pid. Its output goes to WORK/backend.log.
start_demo_backend() {
  local work=$1 data=${2:-$1/backend}
  VEMRA_DEVSERVER_DATA_DIR=$data devserver/run-demo.sh >"$work/backend.log" 2>&1 &
  backend_pid=$!
  for _ in $(seq 1 120); do
    grep -q "^Demo sign-in" "$work/backend.log" && break
    kill -0 "$backend_pid" 2>/dev/null || break
    sleep 0.5
  done
  grep -q "^Demo sign-in" "$work/backend.log" || { echo "the local back end did not start:" >&2; cat "$work/backend.log" >&2; return 1; }
}

# Runs the command on a virtual desktop; what the desktop's own services say
# goes to WORK/desktop.log, shown only when the command fails.
on_desktop() {
  local work=$1
  shift
  local status=0
  scripts/with-desktop.sh "$@" 2>"$work/desktop.log" || status=$?
  if ((status)); then
    echo "desktop session output:"
    cat "$work/desktop.log"
  fi
  return $status
}

# shellcheck shell=bash
# Shell functions for a session of one's own, sourced by scripts/with-desktop.sh
# and tests/support/linux/run_test.sh:
# - a folder with a short name for what the session keeps (its runtime folder,
#   its bus socket, logs): Unix socket names are at most 108 bytes, so nothing
#   is named after a long title;
# - a private D-Bus session bus that starts no service by itself;
# - the end of every process started in the session, those that left their
#   parent (daemons, what a bus started) included: each carries the session's
#   folder in its environment as VEMRA_SESSION.

private_session_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Makes the session's folder (sets session_folder) with a runtime folder of its
# own, and marks what is started from here on as the session's.
private_session_begin() {
  session_folder=$(mktemp -d /tmp/vt-XXXXXX)
  mkdir -m 700 "$session_folder/run"
  export VEMRA_SESSION=$session_folder
  export XDG_RUNTIME_DIR=$session_folder/run
  # No accessibility bridge: nothing starts an accessibility bus for a test.
  export NO_AT_BRIDGE=1 GTK_A11Y=none
}

# The pids of the running processes of the session, but this shell and the
# pids given.
private_session_processes() {
  local file pid
  # grep runs without the mark, so that it does not find itself
  for file in $(env -u VEMRA_SESSION grep -lsxFz -- "VEMRA_SESSION=$session_folder" /proc/[0-9]*/environ); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [[ " $$ $BASHPID $* " == *" $pid "* ]] || echo "$pid"
  done
}

# "pid ppid elapsed state command" of the given processes, one a line.
private_session_describe() {
  (($#)) && ps -o pid=,ppid=,etime=,stat=,args= -p "$(
    IFS=,
    echo "$*"
  )" | cut -c1-200
}

# Ends every process of the session but the pids given after GRACE: SIGTERM,
# then SIGKILL to what is left after GRACE seconds (default 2).
private_session_end() {
  local grace=${1:-2} pids
  shift || true
  pids=$(private_session_processes "$@")
  [[ -z $pids ]] && return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null
  local until_time=$((SECONDS + grace))
  while ((SECONDS < until_time)); do
    sleep 0.05
    pids=$(private_session_processes "$@")
    [[ -z $pids ]] && return 0
  done
  # shellcheck disable=SC2086
  kill -KILL $pids 2>/dev/null
  return 0
}

# Starts the session's bus (scripts/private-bus.conf: it activates nothing but
# the services named after LOG, from the system's service files), its socket
# in the session folder and its output in LOG; exports its address and sets
# session_bus_pid.
private_session_bus() {
  local log=$1 address_file=$session_folder/bus-address config=$private_session_root/scripts/private-bus.conf
  shift
  if (($#)); then
    mkdir "$session_folder/services"
    for name in "$@"; do
      ln -s "/usr/share/dbus-1/services/$name.service" "$session_folder/services/"
    done
    config=$session_folder/bus.conf
    printf '<busconfig>\n  <include>%s</include>\n  <servicedir>%s</servicedir>\n</busconfig>\n' \
      "$private_session_root/scripts/private-bus.conf" "$session_folder/services" >"$config"
  fi
  : >"$address_file"
  dbus-daemon --config-file="$config" \
    --address="unix:dir=$session_folder" --nofork --print-address=3 \
    3>"$address_file" </dev/null >>"$log" 2>&1 &
  # shellcheck disable=SC2034 # read by the script that sources this one
  session_bus_pid=$!
  local address="" tries=0
  # read succeeds once the whole line is written
  until IFS= read -r address <"$address_file"; do
    ((++tries < 400)) || { echo "the private D-Bus session bus did not start" >&2; return 1; }
    sleep 0.025
  done
  export DBUS_SESSION_BUS_ADDRESS=$address
  unset DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
}

#!/usr/bin/env bash
# Runs a command inside a private desktop session: a virtual X display with a
# window manager (openbox), an XEmbed tray host (trayer) and a D-Bus session bus.
# Usage: scripts/with-desktop.sh COMMAND [ARGS...]
# DESKTOP_SIZE (default 1920x1080) sets the screen size. Inside the command,
# DISPLAY and DBUS_SESSION_BUS_ADDRESS point at the session.
set -euo pipefail

size=${DESKTOP_SIZE:-1920x1080}
display_number=""
for n in $(seq 90 160); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    display_number=$n
    break
  fi
done
[[ -n $display_number ]] || { echo "no free X display number" >&2; exit 1; }

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb ":$display_number" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display_number"
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; exit 1; }

openbox >/dev/null 2>&1 &
pids+=($!)
trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
pids+=($!)
sleep 0.3

exec_in_bus() {
  if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} || ${WITH_DESKTOP_NEW_BUS:-1} == 1 ]]; then
    dbus-run-session -- "$@"
  else
    "$@"
  fi
}
set +e
exec_in_bus "$@"
status=$?
set -e
exit $status

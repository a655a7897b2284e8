#!/usr/bin/env bash
# Runs a command inside a private desktop session: a virtual X display with a
# window manager (openbox), an XEmbed tray host (trayer) and a D-Bus session bus.
# Usage: scripts/with-desktop.sh COMMAND [ARGS...]
# DESKTOP_SIZE (default 1920x1080) sets the screen size. TRAY_WIDTH gives the
# tray host a fixed width in pixels instead of growing with its icons (Win32
# icons under Wine dock only into a tray of fixed width). Inside the command,
# DISPLAY and DBUS_SESSION_BUS_ADDRESS point at the session.
set -euo pipefail

size=${DESKTOP_SIZE:-1920x1080}
# No accessibility bus in the test session.
export NO_AT_BRIDGE=1
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the file.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do
  [[ -s $display_file ]] && break
  sleep 0.05
done
[[ -s $display_file ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"

openbox >/dev/null 2>&1 &
pids+=($!)
if [[ -n ${TRAY_WIDTH:-} ]]; then
  tray_width=(--widthtype pixel --width "$TRAY_WIDTH")
else
  tray_width=(--widthtype request)
fi
trayer --edge bottom --align right "${tray_width[@]}" --height 32 >/dev/null 2>&1 &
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

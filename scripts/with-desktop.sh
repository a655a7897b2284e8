#!/usr/bin/env bash
# Runs a command inside a private desktop session: a virtual X display with a
# window manager (openbox), an XEmbed tray host (trayer) and a private D-Bus
# session bus that starts no service by itself but the desktop portal
# (scripts/private-bus.conf: no accessibility bus, no keyring that prompts).
# Usage: scripts/with-desktop.sh COMMAND [ARGS...]
# DESKTOP_SIZE (default 1920x1080) sets the screen size. TRAY_WIDTH gives the
# tray host a fixed width in pixels instead of growing with its icons (Win32
# icons under Wine dock only into a tray of fixed width). Inside the command,
# DISPLAY and DBUS_SESSION_BUS_ADDRESS point at the session, XDG_RUNTIME_DIR
# and XDG_CACHE_HOME at folders of its own, and the accessibility bridge is off.
# The session's services write to a log of their own, shown on standard error
# when the command fails. When the command ends, everything started in the
# session ends too (scripts/private-session.sh), daemons included.
set -euo pipefail

# X servers keep their socket files in /tmp/.X11-unix, one folder for the
# whole machine, while the display numbers they pick are free only in their own
# network namespace: a session in a namespace of its own (the end-to-end
# scenarios, the benchmarks) takes :0 there and replaces, then deletes, the
# socket file of another session's :0. Each session gets a folder of its own
# where it may have one (a mount namespace needs root); clients in the same
# network namespace still reach the display through its abstract socket.
if [[ -z ${WITH_DESKTOP_OWN_SOCKETS:-} ]] && unshare -m --propagation private true 2>/dev/null; then
  exec env WITH_DESKTOP_OWN_SOCKETS=1 unshare -m --propagation private bash -c '
    mkdir -p -m 1777 /tmp/.X11-unix &&
      mount -t tmpfs -o mode=1777 vemra-x11 /tmp/.X11-unix && exec "$0" "$@"' "$0" "$@"
fi
unset WITH_DESKTOP_OWN_SOCKETS

source "$(dirname "$0")/private-session.sh"

size=${DESKTOP_SIZE:-1920x1080}
private_session_begin
mkdir -m 700 "$session_folder/cache"
export XDG_CACHE_HOME=$session_folder/cache
log=$session_folder/desktop.log
status=1
desktop_pids=()
cleanup() {
  # what the command left first, while the display and the bus still serve it
  ((${#desktop_pids[@]})) && private_session_end 2 "${desktop_pids[@]}"
  private_session_end 2
  if ((status)) && [[ -s $log ]]; then
    echo "---- the desktop session's services said (last lines of $log):" >&2
    tail -n 30 "$log" >&2
  fi
  rm -rf "$session_folder"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Xvfb picks a free display number itself and writes it to the file.
display_file=$session_folder/display
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$display_file" </dev/null >>"$log" 2>&1 &
desktop_pids+=($!)
for _ in $(seq 1 200); do
  [[ -s $display_file ]] && break
  sleep 0.05
done
[[ -s $display_file ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
export DISPLAY

openbox </dev/null >>"$log" 2>&1 &
desktop_pids+=($!)
if [[ -n ${TRAY_WIDTH:-} ]]; then
  tray_width=(--widthtype pixel --width "$TRAY_WIDTH")
else
  tray_width=(--widthtype request)
fi
trayer --edge bottom --align right "${tray_width[@]}" --height 32 </dev/null >>"$log" 2>&1 &
desktop_pids+=($!)
sleep 0.3

if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} || ${WITH_DESKTOP_NEW_BUS:-1} == 1 ]]; then
  # The desktop portal: the web view's sandboxed web processes learn from it
  # whether there is a network.
  private_session_bus "$log" org.freedesktop.portal.Desktop \
    org.freedesktop.impl.portal.desktop.gtk org.freedesktop.impl.portal.PermissionStore
  desktop_pids+=("$session_bus_pid")
fi
set +e
"$@"
status=$?
set -e
exit $status

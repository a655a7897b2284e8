#!/usr/bin/env bash
# The panel of the real program on a virtual desktop without a network, as a
# user meets it: the tray turns "offline" at start; the demo user signs in
# through the panel's own form against the local back end (started as
# scripts/run.sh starts it); the main panel shows and the start-at-login entry
# is on disk; a project picked in the timer card runs (an open entry on the
# back end, the tray "timer-active"); the tray's settings item shows the
# settings view; "Abrir Vemra" asks the default browser for the web office;
# "Sair" brings the sign-in screen back. Keys and clicks go through xdotool,
# the views are read from screenshots of the panel window (import).
#
# Usage: scripts/check-real-panel.sh [SCREENSHOT_DIR]
# The screenshots of the sign-in screen, the home view with the timer running
# and the settings view go to SCREENSHOT_DIR (default build/panel-check);
# `scripts/check-real-panel.sh docs/screenshots` renews the README's.
# Needs root (a network namespace of its own) and the debug build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# ---- stage 1: a network namespace with only the loopback interface ----
if [[ -z ${PANEL_CHECK_STAGE:-} ]]; then
  shots=$(realpath -m "${1:-build/panel-check}")
  [[ -x build/debug/bin/vemra-tandem ]] || { echo "build/debug/bin/vemra-tandem is missing: build the debug preset first" >&2; exit 1; }
  [[ $(id -u) -eq 0 ]] || { echo "needs root for a network namespace of its own" >&2; exit 1; }
  mkdir -p "$shots"
  PANEL_CHECK_STAGE=backend PANEL_CHECK_SHOTS=$shots exec unshare -n "$0"
fi

work=${PANEL_CHECK_WORK:-}
if [[ $PANEL_CHECK_STAGE == backend ]]; then
  source scripts/demo-session.sh
  begin_backend_stage vemra-panel-check
  start_demo_backend "$work"
  PANEL_CHECK_STAGE=desktop PANEL_CHECK_WORK=$work on_desktop "$work" "$0"
  exit
fi

# ---- stage 2: on the virtual desktop ----
shots=$PANEL_CHECK_SHOTS
home=$work/home
data=$home/data
config=$home/config
DEMO_EMAIL=demo@vemra.test
DEMO_PASSWORD=tandem-demo-2026
WEB_OFFICE_ADDRESS=http://127.0.0.1:54321/
mkdir -p "$data/applications" "$config"

# the default browser notes the addresses it is asked to open
cat >"$work/browser.sh" <<EOF
#!/bin/sh
echo "\$1" >> "$work/opened-urls"
EOF
chmod +x "$work/browser.sh"
printf '[Desktop Entry]\nType=Application\nName=Test browser\nExec=%s %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n' \
  "$work/browser.sh" >"$data/applications/vemra-test-browser.desktop"
printf '[Default Applications]\nx-scheme-handler/http=vemra-test-browser.desktop\nx-scheme-handler/https=vemra-test-browser.desktop\n' \
  >"$config/mimeapps.list"

# an unlocked keyring of its own, as a desktop login gives
echo "panel-check-keyring" | HOME=$home XDG_DATA_HOME=$data gnome-keyring-daemon --unlock --components=secrets >/dev/null

HOME=$home XDG_DATA_HOME=$data XDG_CONFIG_HOME=$config build/debug/bin/vemra-tandem >"$work/program.log" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT

fail() {
  echo "FAILED: $*"
  [[ -n ${panel:-} ]] && import -window "$panel" "$shots/failure.png" 2>/dev/null && echo "the panel as it was: $shots/failure.png"
  echo "program output:"
  cat "$work/program.log"
  exit 1
}
pass() { echo "ok - $*"; }

PROBE_WORK=$work
source scripts/desktop-probe.sh
tray_is() { [[ $(tray_state "$icon") == "$1" ]]; }

# What the panel shows, read from its grounds: the sign-in screen is one dark
# ground; the main panel has its header and footer on the popover ground, and
# its home view has cards along the left edge where the settings view has none.
pixel() { convert "$work/panel.png" -format "%[pixel:p{$1,$2}]" info:; }
panel_view() {
  import -window "$panel" "$work/panel.png" 2>/dev/null || return 1
  local header body footer y
  header=$(pixel 4 30) body=$(pixel 4 300) footer=$(pixel 4 530)
  if [[ $header == "$body" && $footer == "$body" ]]; then echo sign-in; return; fi
  [[ $header == "$footer" ]] || { echo unknown; return; }
  for y in $(seq 70 10 470); do
    [[ $(pixel 20 "$y") == "$body" ]] || { echo home; return; }
  done
  echo settings
}
panel_shows() { [[ $(panel_view) == "$1" ]]; }

# The demonstration card at the top of the home view: a ground tinted with the amber accent.
demo_card_shown() {
  import -window "$panel" "$work/panel.png" 2>/dev/null || return 1
  pixel 20 75 | awk -F'[(,)]' '{exit !($2 - $4 >= 6)}'
}
demo_card_gone() { ! demo_card_shown; }
pixel_is_not() {
  import -window "$panel" "$work/panel.png" 2>/dev/null || return 1
  [[ $(pixel "$1" "$2") != "$3" ]]
}
# the accent of the primary buttons
amber_at() {
  import -window "$panel" "$work/panel.png" 2>/dev/null || return 1
  pixel "$1" "$2" | awk -F'[(,)]' '{exit !($2 >= 200 && $4 <= 160)}'
}

# Clicks at a point of the panel window.
click_panel() {
  read -r _ _ x y _ < <(geometry "$panel")
  xdotool mousemove $((x + $1)) $((y + $2)) click 1
}
click_icon() {
  read -r w h x y _ < <(geometry "$icon")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
panel_viewable() { [[ $(geometry "$panel" | awk '{print $5}') == IsViewable ]]; }
choose_tray_item() {
  click_icon 3
  sleep 0.7
  local keys=()
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

open_entries() {
  node -e '
    const [url, key] = process.argv.slice(1);
    fetch(`${url}/rest/v1/time_entries?select=started_at,project:projects(name)&ended_at=is.null`, {
      headers: { apikey: key, authorization: `Bearer ${key}` },
    }).then((r) => r.json()).then((rows) => console.log(rows.map((row) => row.project.name).join("\n")));' \
    http://127.0.0.1:54321 "$(node devserver/src/cli.js keys | node -e 'process.stdin.on("data", (d) => console.log(JSON.parse(d).service_role_key))')"
}

# ---- the checks ----
eventually 30 find_windows || fail "the tray icon did not dock or the panel window was not created"
sleep 0.7 # the tray host settles a newly docked icon in a few steps
find_windows
pass "the tray icon docked; the panel window exists"

eventually 20 tray_is offline || fail "the tray shows \"$(tray_state "$icon")\" instead of \"offline\" without a network"
pass "without a network the tray turns offline at start"

click_icon 1
eventually 10 panel_viewable || fail "a left click on the tray icon did not show the panel"
# The tray is in the bottom-right corner: the panel stands 8 pixels above the
# icon, its right edge on the screen's (the desktop reserves no strip for the tray).
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
read -r _ _ _ icon_y _ < <(geometry "$icon")
panel_inside() {
  local w h x y
  read -r w h x y _ < <(geometry "$panel")
  ((x >= 0 && y >= 0 && x + w == screen_w && y + h == icon_y - 8))
}
eventually 5 panel_inside || fail "the panel is not inside the screen above the icon: $(geometry "$panel") on ${screen_w}x${screen_h}, icon at y $icon_y"
pass "a left click shows the panel above the icon, wholly inside the screen at $(geometry "$panel" | awk '{print $3 "," $4}')"
eventually 20 panel_shows sign-in || fail "the sign-in screen did not show (seen: $(panel_view))"
sleep 0.5
import -window "$panel" "$shots/sign-in.png"
pass "the sign-in screen shows"

[[ $(xdotool getwindowfocus) == "$panel" ]] || fail "the shown panel does not have the keyboard focus"
xdotool type --delay 15 "$DEMO_EMAIL"
xdotool key Tab
xdotool type --delay 15 "$DEMO_PASSWORD"
xdotool key Return
eventually 30 panel_shows home || fail "the main panel did not show after signing in (seen: $(panel_view))"
pass "after signing in the main panel shows"

autostart=$config/autostart/vemra-tandem.desktop
[[ -f $autostart ]] || fail "no start-at-login entry at $autostart"
grep -qF "Exec=\"$root/build/debug/bin/vemra-tandem\"" "$autostart" || fail "the start-at-login entry does not start this program: $(cat "$autostart")"
pass "the start-at-login entry is on disk"
session=$data/com.vemra.tandem/session.dat
[[ -s $session ]] || fail "no session.dat"
! grep -qE "$DEMO_EMAIL|access_token|refresh_token" "$session" || fail "session.dat holds the session in the clear"
pass "session.dat holds the session sealed"

# The demo office's card comes five seconds after its check; "Entendi" is the
# first thing the keyboard reaches (nothing has the focus after the sign-in form went).
eventually 20 demo_card_shown || fail "the demonstration card did not show"
xdotool key Tab Return
eventually 5 demo_card_gone || fail "\"Entendi\" did not dismiss the demonstration card"
pass "the demonstration card shows and \"Entendi\" dismisses it"

# The timer card's places are fixed by its line heights: the picker, the
# second project of its list (which hangs over the card below on the popover
# ground), then "Retomar" of the paused project (on the amber accent).
import -window "$panel" "$work/panel.png"
closed=$(pixel 300 196)
click_panel 180 121
eventually 10 pixel_is_not 300 196 "$closed" || fail "the timer card's project list did not open"
sleep 0.3
click_panel 180 196
eventually 10 amber_at 34 157 || fail "choosing a project did not offer \"Retomar\""
click_panel 50 157
eventually 15 tray_is timer-active || fail "the tray shows \"$(tray_state "$icon")\" instead of \"timer-active\" after Retomar"
running=$(open_entries)
[[ $running == "Residência Vale Verde" ]] || fail "the back end's open entries are \"$running\" instead of Residência Vale Verde"
pass "a project picked in the timer card runs: an open entry on the back end, the tray timer-active"
sleep 3
import -window "$panel" "$shots/home-timer-running.png"

choose_tray_item 2
eventually 10 panel_viewable || fail "the tray's settings item did not show the panel"
eventually 10 panel_shows settings || fail "the tray's settings item did not switch to the settings view (seen: $(panel_view))"
sleep 0.3
import -window "$panel" "$shots/settings.png"
pass "the tray's settings item shows the settings view"

# the footer's buttons: "Abrir Vemra" at its left end, "Sair" at its right end
click_panel 30 514
eventually 10 grep -qxF "$WEB_OFFICE_ADDRESS" "$work/opened-urls" 2>/dev/null || fail "\"Abrir Vemra\" did not open $WEB_OFFICE_ADDRESS"
pass "\"Abrir Vemra\" opens the web office in the default browser"
click_panel 335 514
eventually 15 panel_shows sign-in || fail "\"Sair\" did not bring the sign-in screen back (seen: $(panel_view))"
pass "\"Sair\" brings the sign-in screen back"

choose_tray_item 3
for _ in $(seq 1 40); do kill -0 "$program" 2>/dev/null || break; sleep 0.25; done
code=0
wait "$program" || code=$?
[[ $code == 0 ]] || fail "the program ended with $code after the tray's quit item"
pass "the tray's quit item ends the program with 0"
echo "screenshots in $shots"

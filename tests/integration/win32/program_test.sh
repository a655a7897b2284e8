#!/usr/bin/env bash
# One case of the real Windows program under Wine, on the virtual desktop of
# scripts/with-desktop.sh (its tray host of fixed width).
# Usage: program_test.sh CASE PROGRAM_EXE TOOLTIP_EXE TOOL_WINDOW_EXE MENU_REFERENCE_EXE ICONS_DIR
set -uo pipefail

case_name=$1
program=$2
tooltip_text=$3
tool_window=$4
menu_reference=$5
icons=$6

export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
pids=()

fail() {
  echo "FAILED: $*" >&2
  for log in "$work"/*.err; do
    [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
  done
  exit 1
}

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  # The programs' Wine processes and Wine's own tray go with the server.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# eventually SECONDS COMMAND...: "$@" until it succeeds, for up to SECONDS.
# shellcheck source=scripts/lib/wait.sh
source "$(dirname "$0")/../../../scripts/lib/wait.sh"
EVENTUALLY_INTERVAL=0.1

# start NAME EXE [ARGS...]: a program in the background, its output in NAME.out/.err.
start() {
  local name=$1
  shift
  wine "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  last_pid=$!
}

tree() { xwininfo -root -tree; }

# The docked icon: the window of Wine's tray inside the tray host's panel.
# Sets icon_x, icon_y (top-left corner on the screen), icon_w, icon_h.
find_icon() {
  local line
  line=$(tree | awk '/"panel": \("panel" "trayer"\)/ {inside = 1; next}
                     inside && /explorer\.exe/ {print; exit}')
  [[ -n $line ]] || return 1
  read -r icon_w icon_h < <(sed -E 's/.* ([0-9]+)x([0-9]+)[+-][0-9]+[+-][0-9]+ .*/\1 \2/' <<<"$line")
  read -r icon_x icon_y < <(sed -E 's/.* \+(-?[0-9]+)\+(-?[0-9]+)$/\1 \2/' <<<"$line")
  ((icon_w > 1 && icon_h > 1))
}

# The panel: the program's window with the product name as its title.
find_panel() {
  panel=$(tree | awk '/"Vemra Tandem": \("vemra-tandem\.exe"/ {print $1; exit}')
  [[ -n $panel ]]
}

panel_state() { xwininfo -id "$panel" | awk '/Map State:/ {print $3}'; }
panel_shown() { [[ $(panel_state) == IsViewable ]]; }
panel_hidden() { [[ $(panel_state) == IsUnMapped ]]; }
panel_at() {
  local x y
  x=$(xwininfo -id "$panel" | awk '/Absolute upper-left X:/ {print $4}')
  y=$(xwininfo -id "$panel" | awk '/Absolute upper-left Y:/ {print $4}')
  [[ $x == "$1" && $y == "$2" ]]
}
panel_size() { xwininfo -id "$panel" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# A popup menu of a program, once one is open: a mapped window of the
# program's class other than the panel. Sets menu.
find_menu_of() {
  local candidate
  for candidate in $(tree | awk -v panel="${panel:-}" -v class="(\"$1\" \"$1\")" \
    'index($0, class) && $1 != panel && !/ 1x1\+/ {print $1}'); do
    if xwininfo -id "$candidate" | grep -q IsViewable; then
      menu=$candidate
      return 0
    fi
  done
  return 1
}
find_menu() { find_menu_of vemra-tandem.exe; }

start_program() {
  start program "$program"
  program_pid=$last_pid
  eventually 30 find_icon || fail "the tray icon did not dock"
  eventually 10 find_panel || fail "the panel window was not created"
  click_x=$((icon_x + icon_w / 2))
  click_y=$((icon_y + icon_h / 2))
}

click() { xdotool mousemove "$click_x" "$click_y" click "$1"; }

exits_with() {
  local expected=$1 pid=$2 status
  local deadline=$((SECONDS + 15))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the program did not end"
    sleep 0.1
  done
  wait "$pid"
  status=$?
  [[ $status == "$expected" ]] || fail "the program ended with $status, not $expected"
}

tray_icon_docks_with_the_normal_image_and_the_product_tooltip() {
  start_program
  # The docked image is closest to the "normal" image among the five states,
  # each scaled to the icon's drawn size over the tray's own background.
  sleep 0.5
  import -window root "$work/screen.png"
  local size=16 left=$((icon_x + (icon_w - 16) / 2)) top=$((icon_y + (icon_h - 16) / 2))
  convert "$work/screen.png" -crop "${size}x${size}+${left}+${top}" +repage "$work/docked.png"
  local background
  background=$(convert "$work/screen.png" -crop "1x1+$((icon_x - 2))+${top}" -format '%[pixel:p{0,0}]' info:)
  local best="" best_error=""
  for state in normal offline sync-error notifications timer-active; do
    convert "$icons/tray/$state.png" -resize "${size}x${size}" -background "$background" -flatten \
      "$work/$state.png"
    local error
    error=$(compare -metric RMSE "$work/$state.png" "$work/docked.png" null: 2>&1 | awk '{print $1}')
    if [[ -z $best_error ]] || awk -v a="$error" -v b="$best_error" 'BEGIN {exit !(a < b)}'; then
      best=$state best_error=$error
    fi
  done
  [[ $best == normal ]] || fail "the docked image looks like \"$best\", not \"normal\""

  # The tooltip shows while the pointer rests on the icon.
  tooltip_reads_the_product_name() {
    xdotool mousemove "$click_x" "$((click_y - 2))" sleep 0.2 mousemove "$click_x" "$click_y"
    sleep 1
    wine "$tooltip_text" 2>/dev/null | tr -d '\r' | grep -qx "Vemra Tandem"
  }
  eventually 20 tooltip_reads_the_product_name || fail "no tooltip reading \"Vemra Tandem\""
}

# Where a panel of WIDTH x HEIGHT belongs: its horizontal middle on the icon's
# left edge, its bottom 8 pixels above the icon, then kept inside the work area
# the window manager publishes. Sets x and y; fails unless the icon is in the
# corner, so that keeping the panel inside moves it.
expect_panel_position() {
  local width=$1 height=$2 area_x area_y area_w area_h
  read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
  x=$((icon_x - width / 2)) y=$((icon_y - height - 8))
  ((x + width > area_x + area_w)) || fail "the icon at $icon_x is not in the corner: nothing to keep inside"
  x=$((area_x + area_w - width))
  ((y + height > area_y + area_h)) && y=$((area_y + area_h - height))
  ((y < area_y)) && y=$area_y
  return 0
}

left_clicks_place_and_toggle_the_panel_and_a_focus_loss_hides_it() {
  start_program
  panel_hidden || fail "the panel is shown at start"
  [[ $(panel_size) == 360x540 ]] || fail "the panel is $(panel_size), not 360x540"
  local x y
  expect_panel_position 360 540

  click 1
  eventually 5 panel_shown || fail "a left click did not show the panel"
  eventually 5 panel_at "$x" "$y" || fail "the panel is not at $x,$y: $(xwininfo -id "$panel" | grep Absolute)"
  click 1
  eventually 5 panel_hidden || fail "a second left click did not hide the panel"
  click 1
  eventually 5 panel_shown || fail "a third left click did not show the panel again"
  panel_at "$x" "$y" || fail "the panel shown again is not at $x,$y"

  # Another window takes the focus.
  start other "$tool_window"
  eventually 10 panel_hidden || fail "the panel stayed shown when another window took the focus"
}

at_144_dpi_the_panel_measures_540x810_and_is_placed_above_the_icon() {
  # A prefix of its own whose display is set to 150 %.
  export WINEPREFIX=$work/prefix-144
  WINEDLLOVERRIDES="mscoree,mshtml=" wine wineboot -i >/dev/null 2>&1 || fail "no new prefix"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "cannot set the display to 144 DPI"
  wineserver -k
  wineserver -w
  start_program
  [[ $(panel_size) == 540x810 ]] || fail "the panel is $(panel_size), not 540x810"
  local x y
  expect_panel_position 540 810
  click 1
  eventually 5 panel_shown || fail "a left click did not show the panel"
  eventually 5 panel_at "$x" "$y" || fail "the panel is not at $x,$y: $(xwininfo -id "$panel" | grep Absolute)"
  [[ $(panel_size) == 540x810 ]] || fail "the panel shown is $(panel_size), not 540x810"
}

the_menu_opens_on_a_right_click_with_its_three_items_then_settings_and_quit() {
  start_program
  click 3
  eventually 5 find_menu || fail "a right click opened no menu"
  panel_hidden || fail "a right click showed the panel"
  # The menu looks exactly like one of "Abrir Vemra", "Configurações" and
  # "Sair" in this order, drawn on the same desktop (no item under the pointer).
  xdotool mousemove 5 5
  sleep 0.3
  import -window "$menu" "$work/menu.png"
  xdotool windowfocus --sync "$menu" key Escape
  local program_menu=$menu
  eventually 5 bash -c "! xwininfo -id $program_menu | grep -q IsViewable" ||
    fail "the menu did not close"
  start reference "$menu_reference" 100 100 "Abrir Vemra" "Configurações" "Sair"
  local reference_pid=$last_pid
  eventually 10 find_menu_of "$(basename "$menu_reference")" || fail "the reference menu did not open"
  sleep 0.3
  import -window "$menu" "$work/reference.png"
  xdotool windowfocus --sync "$menu" key Escape
  exits_with 0 "$reference_pid"
  local differing
  differing=$(compare -metric AE "$work/reference.png" "$work/menu.png" null: 2>&1)
  [[ $differing == 0 ]] || fail "the menu differs from one of its three items in $differing pixels"

  # The second item, "Configurações", shows the panel where it stands.
  click 3
  eventually 5 find_menu || fail "a second right click opened no menu"
  xdotool windowfocus --sync "$menu" key --delay 100 Down Down Return
  eventually 5 panel_shown || fail "the second menu item did not show the panel"
  panel_at 0 0 || fail "the second menu item moved the panel"

  click 3
  eventually 5 find_menu || fail "a third right click opened no menu"
  # The third item, "Sair", ends the program with 0.
  xdotool windowfocus --sync "$menu" key --delay 100 Down Down Down Return
  exits_with 0 "$program_pid"
}

the_endpoint_answers_a_post_and_a_second_copy_reports_the_taken_port() {
  start_program
  local body='{"event":"doc-opened","doc_title":"Casa.rvt","timestamp":"2026-12-16T12:00:00.000Z"}'
  local status
  status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 -X POST --data "$body" \
    http://127.0.0.1:47823/events/revit)
  [[ $status == 200 ]] || fail "the endpoint answered $status, not 200"

  start second "$program"
  local second_pid=$last_pid
  bind_failure_reported() { grep -q '^\[revit_server\] não deu pra escutar na porta 47823: .' "$work/second.err"; }
  eventually 30 bind_failure_reported || fail "the second copy did not report the taken port"
  [[ $(grep -c 'revit_server' "$work/second.err") == 1 ]] || fail "more than one line about the port"
  kill -0 "$second_pid" 2>/dev/null || fail "the second copy ended"
  kill -0 "$program_pid" 2>/dev/null || fail "the first copy ended"
}

a_missing_tray_image_ends_start_up_with_101_and_its_report() {
  # An installed layout whose "normal" tray image is missing.
  mkdir -p "$work/install/bin" "$work/install/share/vemra-tandem"
  cp "$program" "$work/install/bin/"
  cp -r "$icons" "$work/install/share/vemra-tandem/icons"
  rm "$work/install/share/vemra-tandem/icons/tray/normal.png"
  start broken "$work/install/bin/$(basename "$program")"
  exits_with 101 "$last_pid"
  grep -q "^thread 'main' failed at " "$work/broken.err" || fail "no failure report"
  grep -q "Failed to setup app: error encountered during setup hook: .*normal\.png" \
    "$work/broken.err" || fail "the report does not name the tray image"
}

command -v "$case_name" >/dev/null || { echo "unknown case $case_name" >&2; exit 2; }
"$case_name"
echo "passed: $case_name"

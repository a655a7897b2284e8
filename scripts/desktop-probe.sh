# shellcheck shell=bash
# Shell functions that look at the program on the virtual desktop from outside,
# as a user sees it: its windows, their geometry and the image its tray icon
# shows. Sourced by scripts/check-real-panel.sh, scripts/check-real-update.sh
# and the end-to-end tests; scripts/demo-session.sh holds the back end and
# desktop start shared by the two checks.
# The tray image is compared in PROBE_WORK (a folder; default a new one).

probe_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PROBE_WORK=${PROBE_WORK:-$(mktemp -d)}

# eventually SECONDS COMMAND...
# shellcheck source=scripts/lib/wait.sh
source "$probe_root/scripts/lib/wait.sh"

# "width height x y map-state" of a window
geometry() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} /Map State/ {m=$NF}
         END {print w, h, x, y, m}'
}

# The program's windows named "Vemra Tandem": sets panel (the 360 x 540 panel)
# and icon (the docked tray icon); fails until both exist.
find_windows() {
  local id w h state
  panel="" icon=""
  for id in $(xdotool search --name '^Vemra Tandem$' 2>/dev/null); do
    read -r w h _ _ state < <(geometry "$id")
    if [[ $w == 360 && $h == 540 ]]; then
      panel=$id
    elif [[ $state == IsViewable && $w -le 64 ]]; then
      icon=$id
    fi
  done
  [[ -n $panel && -n $icon ]]
}

# The tray image the icon window shows: the state whose image, drawn at the
# icon's size over the tray's ground, is nearest to what the screen shows.
tray_state() {
  local icon_window=${1:-$icon} shot=$PROBE_WORK/icon.png best="" best_error="" file error w h size ground
  import -window "$icon_window" "$shot" 2>/dev/null || return 1
  read -r w h < <(identify -format '%w %h' "$shot")
  size=$((w < h ? w : h))
  ground=$(convert "$shot" -format '%[pixel:p{0,0}]' info:)
  for file in "$probe_root"/icons/tray/*.png; do
    convert "$file" -background "$ground" -flatten -resize "${size}x${size}" -gravity center -extent "${w}x${h}" "$PROBE_WORK/reference.png"
    error=$(compare -metric RMSE "$shot" "$PROBE_WORK/reference.png" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/')
    if [[ -z $best_error ]] || awk -v a="$error" -v b="$best_error" 'BEGIN {exit !(a < b)}'; then
      best=$(basename "$file" .png) best_error=$error
    fi
  done
  echo "$best"
}

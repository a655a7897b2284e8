#!/usr/bin/env bash
# The update path of the real program on a virtual desktop without a network.
# A copy of the debug build (0.4.2) is installed by `cmake --install` into a
# temporary prefix that holds other programs' and a user's files (a tool, a
# library, a manual page, a keyring, a queue.dat), as ~/.local or /usr/local
# would; the release step builds a development release of 0.4.3 (the debug
# build's local back end and development key, for tests alone), signs and
# publishes it in the local back end's bucket. The demo user signs in through
# the panel's form and the header's pill "Nova versão" is pressed with a real
# click (xdotool): first with a package signed by another key (the failure
# line shows, the whole prefix stays byte for byte as it was), then, after
# signing out and in again, with the release's own package: the program ends
# with 0, the copy started again is the 0.4.3 program of the installed tree,
# and every file of the prefix outside the program's tree is as it was.
#
# Usage: scripts/check-real-update.sh   (needs root and the debug build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
new_version=0.4.3

# ---- stage 1: the release package, then a network namespace of its own ----
if [[ -z ${UPDATE_CHECK_STAGE:-} ]]; then
  [[ -x build/debug/bin/vemra-tandem ]] || { echo "build/debug/bin/vemra-tandem is missing: build the debug preset first" >&2; exit 1; }
  [[ $(id -u) -eq 0 ]] || { echo "needs root for a network namespace of its own" >&2; exit 1; }
  export VEMRA_RELEASE_DIR=$root/build/update-check/releases
  scripts/release.sh package "$new_version" --development >/dev/null
  UPDATE_CHECK_STAGE=backend exec unshare -n "$0"
fi

work=${UPDATE_CHECK_WORK:-}
if [[ $UPDATE_CHECK_STAGE == backend ]]; then
  source scripts/demo-session.sh
  begin_backend_stage vemra-update-check
  prefix=$work/prefix
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/share/man/man1" "$prefix/share/keyrings" "$prefix/share/com.vemra.tandem"
  printf '#!/bin/sh\necho other\n' >"$prefix/bin/other-tool"
  chmod 755 "$prefix/bin/other-tool"
  echo "a library" >"$prefix/lib/libother.so.1"
  ln -s libother.so.1 "$prefix/lib/libother.so"
  echo ".TH OTHER-TOOL 1" >"$prefix/share/man/man1/other-tool.1"
  echo "the user's keyring" >"$prefix/share/keyrings/login.keyring"
  echo '{"pending":"an unsent session"}' >"$prefix/share/com.vemra.tandem/queue.dat"
  cmake --install build/debug --prefix "$prefix" >/dev/null
  start_demo_backend "$work"
  UPDATE_CHECK_STAGE=desktop UPDATE_CHECK_WORK=$work on_desktop "$work" "$0"
  exit
fi

# ---- stage 2: on the virtual desktop ----
home=$work/home
prefix=$work/prefix
program_file=$prefix/bin/vemra-tandem
mkdir -p "$home/data" "$home/config"
echo "update-check-keyring" | HOME=$home XDG_DATA_HOME=$home/data gnome-keyring-daemon --unlock --components=secrets >/dev/null

publish() { # KEY: signs the release's package with KEY and publishes it
  scripts/release.sh sign "$new_version" "$1" >/dev/null
  scripts/release.sh publish "$new_version" http://127.0.0.1:54321 >/dev/null
}
tree="$prefix/lib/vemra-tandem"
# Every file of the prefix by its bytes and every link by its target; with
# "others", what lies outside the program's tree alone.
prefix_digest() {
  local skip=()
  [[ ${1:-} == others ]] && skip=(-path ./lib/vemra-tandem -prune -o)
  (cd "$prefix" && find . "${skip[@]}" -type f -print0 | sort -z | xargs -0 sha256sum
    find . "${skip[@]}" -type l -printf '%p -> %l\n' | sort) | sha256sum
}

program=""
start_program() {
  HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config "$program_file" >>"$work/program.log" 2>&1 &
  program=$!
}
# every copy of the installed program that runs, by its executable in the program's tree
installed_copies() {
  local exe pid
  for exe in /proc/[0-9]*/exe; do
    pid=${exe#/proc/}
    pid=${pid%/exe}
    if [[ $(readlink "$exe" 2>/dev/null) == "$tree"/*/bin/vemra-tandem ]]; then echo "$pid"; fi
  done
}
stop_copies() { local pid; for pid in $(installed_copies); do kill "$pid" 2>/dev/null || true; done; }
trap stop_copies EXIT

fail() {
  echo "FAILED: $*"
  [[ -n ${panel:-} ]] && import -window "$panel" "$work/failure.png" 2>/dev/null && cp "$work/failure.png" "$root/build/update-check/failure.png" && echo "the panel as it was: build/update-check/failure.png"
  echo "program output:"
  cat "$work/program.log"
  exit 1
}
pass() { echo "ok - $*"; }
PROBE_WORK=$work
source scripts/desktop-probe.sh
shot() { import -window "$panel" "$work/panel.png" 2>/dev/null; }
pixel() { convert "$work/panel.png" -format "%[pixel:p{$1,$2}]" info:; }
# "r g b" of a pixel, 0 to 255
rgb() { pixel "$1" "$2" | awk -F'[(,)]' '{printf "%d %d %d\n", $2, $3, $4}'; }
click_panel() {
  read -r _ _ x y _ < <(geometry "$panel")
  xdotool mousemove $((x + $1)) $((y + $2)) click 1
}
signed_in() { shot && [[ $(pixel 4 30) != "$(pixel 4 300)" ]]; }
signed_out() { shot && [[ $(pixel 4 30) == "$(pixel 4 300)" ]]; }
# The pill: the amber accent at the header's right end.
pill_x=""
pill_shown() {
  shot || return 1
  local x r b
  for x in $(seq 250 4 350); do
    read -r r _ b < <(rgb "$x" 24)
    if ((r >= 200 && b <= 160)); then pill_x=$((x + 6)); return 0; fi
  done
  return 1
}
# The failure line under the header, on a ground tinted with the destructive
# red: redder there than it was before the pill was pressed.
redness() { shot && rgb 4 60 | awk '{print $1 - $3}'; }
failure_line_shown() { local now; now=$(redness) && ((now >= redness_before + 4)); }

show_and_sign_in() {
  eventually 30 find_windows || fail "the tray icon did not dock or the panel window was not created"
  sleep 0.7
  find_windows
  read -r w h x y _ < <(geometry "$icon")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  sleep 0.5
  xdotool windowmove "$panel" 200 100
  eventually 20 signed_out || fail "the sign-in screen did not show"
  sleep 0.5
  xdotool type --delay 15 demo@vemra.test
  xdotool key Tab
  xdotool type --delay 15 tandem-demo-2026
  xdotool key Return
  eventually 30 signed_in || fail "the main panel did not show after signing in"
}

# ---- a package signed with another key ----
minisign -G -W -p "$work/other.pub" -s "$work/other.key" </dev/null >/dev/null
publish "$work/other.key"
before=$(prefix_digest)
others_before=$(prefix_digest others)
start_program
show_and_sign_in
eventually 20 pill_shown || fail "no \"Nova versão\" pill for $new_version"
pass "the installed 0.4.2 offers $new_version in the header's pill"
redness_before=$(redness)
click_panel "$pill_x" 24
eventually 30 failure_line_shown || fail "no failure line after installing a package signed with another key"
kill -0 "$program" 2>/dev/null || fail "the program ended after a refused package"
[[ $(prefix_digest) == "$before" ]] || fail "the prefix changed after a refused package"
pass "a package signed with another key: the failure line, the whole prefix byte for byte as it was"

# ---- the release's own package, after signing out and in again ----
publish "$root/devserver/keys/update-signing.key"
click_panel 335 514 # "Sair"
eventually 15 signed_out || fail "\"Sair\" did not bring the sign-in screen back"
xdotool type --delay 15 demo@vemra.test
xdotool key Tab
xdotool type --delay 15 tandem-demo-2026
xdotool key Return
eventually 30 signed_in || fail "the main panel did not show after signing in again"
eventually 20 pill_shown || fail "no pill after signing in again"
click_panel "$pill_x" 24
for _ in $(seq 1 240); do kill -0 "$program" 2>/dev/null || break; sleep 0.25; done
code=0
wait "$program" || code=$?
[[ $code == 0 ]] || fail "the program ended with $code after installing the update"
pass "installing the update ends the program with 0"

copy_started_again() { [[ -n $(installed_copies) ]]; }
eventually 30 copy_started_again || fail "no copy of the installed program started again"
restarted=$(installed_copies | head -n1)
tar -xzOf "$VEMRA_RELEASE_DIR/vemra-tandem-$new_version-linux-x86_64.tar.gz" ./bin/vemra-tandem >"$work/released-program"
cmp -s "/proc/$restarted/exe" "$work/released-program" || fail "the program started again is not the $new_version program"
[[ $(readlink "/proc/$restarted/exe") == "$tree/$new_version/bin/vemra-tandem" ]] ||
  fail "the program started again runs from $(readlink "/proc/$restarted/exe"), not $tree/$new_version"
[[ $(readlink "$tree/current") == "$new_version" ]] || fail "the tree's link current names $(readlink "$tree/current")"
[[ $(prefix_digest others) == "$others_before" ]] || fail "a file of the prefix outside the program's tree changed"
pass "after the update every file of the prefix outside the program's tree is as it was"
find_windows && sleep 1
eventually 30 find_windows || fail "the program started again shows no tray icon"
pass "the program started again is the installed tree's $new_version, with its tray icon"

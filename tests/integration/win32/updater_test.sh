#!/usr/bin/env bash
# One case of the Windows updater under Wine against the local back end, with
# releases signed and published by the release step (scripts/release.sh,
# VEMRA_RELEASE_PLATFORM=windows-x86_64) and the stand-in installer as the
# package. Usage: updater_test.sh CASE UPDATER_RUN_EXE RECORDING_INSTALLER_EXE
set -uo pipefail

case_name=$1
updater_run=$2
installer=$3
root=$(cd "$(dirname "$0")/../../.." && pwd)

export WINEDEBUG=${WINEDEBUG:--all}
work=$(mktemp -d)
backend_pid=

fail() {
  echo "FAILED ($case_name): $*" >&2
  for log in "$work"/*.log; do
    [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}
cleanup() {
  [[ -n $backend_pid ]] && kill "$backend_pid" 2>/dev/null && wait "$backend_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The local back end on a port of its own, its database in memory.
node "$root/devserver/src/main.js" --port 0 --in-memory >"$work/backend.log" 2>&1 &
backend_pid=$!
for _ in $(seq 600); do
  url=$(sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p' "$work/backend.log")
  [[ -n $url ]] && break
  kill -0 "$backend_pid" 2>/dev/null || fail "the local back end ended"
  sleep 0.1
done
[[ -n ${url:-} ]] || fail "the local back end did not start in 60 s"

export VEMRA_RELEASE_DIR=$work/releases VEMRA_RELEASE_PLATFORM=windows-x86_64
mkdir -p "$VEMRA_RELEASE_DIR" "$work/downloads"
release() { "$root/scripts/release.sh" "$@" >>"$work/release.log" 2>&1 || fail "release.sh $*"; }
package() { echo "$VEMRA_RELEASE_DIR/vemra-tandem-$1-windows-x86_64-setup.exe"; }
bucket_url=$url/storage/v1/object/public/tandem-releases
upload() {
  node "$root/devserver/src/cli.js" upload tandem-releases "$1" "$2" --url "$url" \
    >>"$work/release.log" 2>&1 || fail "uploading $1"
}
# The stand-in installer (version 0.4.3 in its resources), signed and published.
publish_installer() {
  cp "$installer" "$(package 0.4.3)"
  release sign 0.4.3 "$@"
  release publish 0.4.3 "$url"
}
manifest() {
  printf '{"version":"%s","platforms":{"windows-x86_64":{"url":"%s","signature":"%s"}}}' \
    "$1" "$bucket_url/$(basename "$(package 0.4.3)")" "$(base64 -w0 "$(package 0.4.3).minisig")" \
    >"$work/latest.json"
  upload latest.json "$work/latest.json"
}

# The program's updater, started as version 0.4.2: what it printed.
run_updater() {
  timeout 120 wine "$updater_run" update "$bucket_url/latest.json" \
    "$(winepath -w "$root/devserver/keys/update-signing.pub.b64")" 0.4.2 \
    'C:\Program Files\Vemra Tandem\vemra-tandem.exe' "$(winepath -w "$work/downloads")" \
    2>"$work/updater.log" | tr -d '\r'
}
# What the downloads folder holds, and the installer's record of its start.
downloads() { find "$work/downloads" -mindepth 1 -printf '%P\n' | sort; }
records() { find "$work/downloads" -name '*.args'; }
expect_refused() {
  local output=$1 reason=$2
  [[ $output == "refused: "*"$reason"* ]] || fail "expected a refusal with \"$reason\", got: $output"
  [[ -z $(downloads) ]] || fail "the refused download left: $(downloads)"
}

case $case_name in
  a_newer_installer_is_offered_verified_and_started_passive_with_relaunch)
    publish_installer
    output=$(run_updater)
    [[ $output == "installer started, exit 0" ]] || fail "the updater printed: $output"
    for _ in $(seq 300); do [[ -n $(records) ]] && break; sleep 0.1; done
    record=$(records)
    [[ -n $record ]] || fail "the installer did not start; downloads: $(downloads)"
    [[ $(cat "$record") == $'/passive\n/relaunch' ]] || fail "the installer got: $(cat "$record")"
    [[ $(basename "$record") == vemra-tandem-0.4.3-windows-x86_64-setup.exe.args ]] ||
      fail "the installer ran as $record"
    ;;
  another_keys_installer_is_refused_and_nothing_starts)
    minisign -G -W -p "$work/other.pub" -s "$work/other.key" </dev/null >/dev/null 2>&1
    publish_installer "$work/other.key"
    expect_refused "$(run_updater)" "made with another key"
    ;;
  an_older_or_replayed_installer_is_refused_and_nothing_starts)
    publish_installer
    manifest 0.4.1
    output=$(run_updater)
    [[ $output == "refused: null" ]] || fail "an older release was offered: $output"
    # The signed 0.4.3 installer offered again as 0.4.4.
    manifest 0.4.4
    expect_refused "$(run_updater)" "the package is version 0.4.3, the manifest offers 0.4.4"
    ;;
  a_tampered_installer_is_refused_and_nothing_starts)
    publish_installer
    tampered=$work/tampered.exe
    cp "$(package 0.4.3)" "$tampered"
    printf 'X' >>"$tampered"
    upload "$(basename "$(package 0.4.3)")" "$tampered"
    expect_refused "$(run_updater)" "does not match the file"
    ;;
  the_sign_step_refuses_an_installer_of_another_version)
    cp "$installer" "$(package 0.4.4)"
    if "$root/scripts/release.sh" sign 0.4.4 >"$work/release.log" 2>&1; then
      fail "an installer of 0.4.3 was signed as 0.4.4"
    fi
    grep -q "does not report 0.4.4 (it reports: 0.4.3)" "$work/release.log" ||
      fail "the sign step said: $(cat "$work/release.log")"
    [[ ! -e $(package 0.4.4).minisig ]] || fail "a signature was written"
    ;;
  *) fail "no such case" ;;
esac
echo "passed: $case_name"

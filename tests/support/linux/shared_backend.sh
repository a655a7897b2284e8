#!/usr/bin/env bash
# The local back end that the tests of one ctest run share, as a ctest fixture,
# so that each test does not wait for one of its own to start.
#   shared_backend.sh start FOLDER   starts it (in memory, on a port of its own)
#                                    and writes its address to FOLDER/url
#   shared_backend.sh stop FOLDER    ends it
# Its output is in FOLDER/stdout and FOLDER/stderr. It ends with the ctest run
# that started it, also when that run is ended before the stop.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
# shellcheck source=scripts/lib/wait.sh
source "$root/scripts/lib/wait.sh"
if (($# != 2)) || [[ $1 != start && $1 != stop ]]; then
  echo "usage: shared_backend.sh start|stop FOLDER" >&2
  exit 2
fi
action=$1 folder=$2

# Ends the back end the folder names (its process group), if it still runs.
stop() {
  local group
  if [[ -f $folder/pid ]]; then
    group=$(<"$folder/pid")
    # only a group this script started, not one that took its number since
    if [[ $(tr '\0' ' ' 2>/dev/null <"/proc/$group/cmdline") == *shared-backend* ]]; then
      kill -TERM -- "-$group" 2>/dev/null || true
      eventually 10 bash -c "! kill -0 -- -$group 2>/dev/null" || kill -KILL -- "-$group" 2>/dev/null || true
    fi
  fi
  rm -f "$folder/pid" "$folder/url"
}

listening() { grep -qE 'listening on http://' "$folder/stdout"; }

stop
[[ $action == stop ]] && exit 0

mkdir -p "$folder"
: >"$folder/stdout"
: >"$folder/stderr"
# A session of its own, so that its group can be ended; a watch beside the back
# end ends it when the ctest run (this script's parent) is gone.
setsid bash -c '
  node "$1/devserver/src/main.js" --port 0 --in-memory &
  backend=$!
  while kill -0 "$2" 2>/dev/null && kill -0 "$backend" 2>/dev/null; do sleep 1; done
  kill "$backend" 2>/dev/null
  wait "$backend"' shared-backend "$root" "$PPID" \
  </dev/null >"$folder/stdout" 2>"$folder/stderr" &
echo $! >"$folder/pid"
# On a loaded machine the back end takes more than a minute to set up its database.
if ! eventually 180 listening; then
  echo "the local back end did not start:" >&2
  cat "$folder/stdout" "$folder/stderr" >&2
  stop
  exit 1
fi
sed -nE 's/.*listening on (http:\/\/[^[:space:]]+).*/\1/p' "$folder/stdout" | head -n 1 >"$folder/url"
echo "the local back end listens on $(<"$folder/url")"

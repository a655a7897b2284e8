#!/usr/bin/env bash
# The end-to-end scenarios: the real debug program started by WebKitGTK's own
# WebDriver and driven in its own web view. Each scenario file runs in a
# network namespace of its own (loopback only) on a virtual desktop of its own
# (scripts/with-desktop.sh: X, window manager, tray host, D-Bus session), so
# scenarios can run side by side without meeting each other's ports.
#
# Usage: e2e/run.sh [NAME...]   NAME: a scenario file's name, or part of it
#   (e2e/run.sh timer runs scenarios/02-timer.test.js alone).
# E2E_JOBS (default 3): scenarios run at the same time.
# Each scenario's output is in build/e2e/NAME.out; its logs (program, back
# end, notices) in build/e2e/NAME/, with screenshots when it failed.
# Needs root (network namespaces) and the debug build.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${E2E_STAGE:-} == scenario ]]; then
  ip link set lo up
  exec scripts/with-desktop.sh node --test --test-reporter=spec "$1"
fi

[[ -x build/debug/bin/vemra-tandem ]] || { echo "build/debug/bin/vemra-tandem is missing: build the debug preset first" >&2; exit 1; }
# The debug preset compiles automation into the program (VEMRA_AUTOMATION);
# a debug build configured without it cannot be driven, and is said so.
if ! grep -q '^VEMRA_AUTOMATION:BOOL=ON' build/debug/CMakeCache.txt; then
  echo "the debug build is configured without automation (VEMRA_AUTOMATION): every scenario skipped"
  echo "0 passed, 0 failed, $(find e2e/scenarios -maxdepth 1 -name '*.test.js' | wc -l) skipped"
  exit 0
fi
grep -q 'gtk/automation/enabled.cpp' build/debug/compile_commands.json ||
  { echo "VEMRA_AUTOMATION is on but the program does not compile in automation" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || { echo "needs root for network namespaces of its own" >&2; exit 1; }
command -v WebKitWebDriver >/dev/null || { echo "WebKitWebDriver is missing: run scripts/install-deps.sh" >&2; exit 1; }
[[ -d e2e/node_modules ]] || (cd e2e && npm ci --no-audit --no-fund --loglevel=error)
[[ -d devserver/node_modules ]] || (cd devserver && npm ci --no-audit --no-fund --loglevel=error)

files=()
for file in e2e/scenarios/*.test.js; do
  if (($# == 0)); then
    files+=("$file")
  else
    for name in "$@"; do [[ $(basename "$file") == *"$name"* ]] && { files+=("$file"); break; }; done
  fi
done
((${#files[@]})) || { echo "no scenario matches: $*" >&2; exit 1; }

mkdir -p build/e2e
started=$SECONDS
# The update scenario packages a development release of the next version. The
# release build behind it (a whole build from nothing the first time) is made
# here, before any scenario's time-out runs, so that the scenario's own package
# step finds it built: from nothing it took 25 minutes on a loaded machine.
if [[ " ${files[*]} " == *"-update.test.js "* ]]; then
  newer=$(sed -nE 's/^VEMRA_VERSION:STRING=([0-9]+)\.([0-9]+)\.([0-9]+)$/\1 \2 \3/p' build/debug/CMakeCache.txt |
    awk '{print $1 "." $2 "." $3 + 1}')
  echo "building the release of $newer that the update scenario packages (log: build/e2e/release-build.log)"
  prebuilt=$(mktemp -d)
  VEMRA_RELEASE_DIR=$prebuilt JOBS=${JOBS:-3} scripts/release.sh package "$newer" --development \
    >build/e2e/release-build.log 2>&1 ||
    { tail -n 30 build/e2e/release-build.log; rm -rf "$prebuilt"; echo "the release build failed" >&2; exit 1; }
  rm -rf "$prebuilt"
fi
jobs=${E2E_JOBS:-3}
for file in "${files[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  out=build/e2e/$(basename "$file" .test.js).out
  E2E_STAGE=scenario unshare -n "$0" "$file" >"$out" 2>&1 &
done
wait || true

passed=0 failed=0 skipped=0
for file in "${files[@]}"; do
  out=build/e2e/$(basename "$file" .test.js).out
  cat "$out"
  pass=$(sed -nE 's/^ℹ pass ([0-9]+)$/\1/p' "$out" | tail -1)
  fail=$(sed -nE 's/^ℹ fail ([0-9]+)$/\1/p' "$out" | tail -1)
  skip=$(sed -nE 's/^ℹ skipped ([0-9]+)$/\1/p' "$out" | tail -1)
  # a scenario that ended before its runner's summary counts as failed
  if [[ -z $pass || -z $fail ]]; then pass=0 fail=1; fi
  passed=$((passed + pass)) failed=$((failed + fail)) skipped=$((skipped + ${skip:-0}))
done
echo
echo "end-to-end scenarios: $((SECONDS - started)) s"
echo "$passed passed, $failed failed, $skipped skipped"
((failed == 0))

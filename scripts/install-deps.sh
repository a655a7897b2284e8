#!/usr/bin/env bash
# Installs what the build and the tests need: Debian packages (as root) and the
# npm packages of each front-end folder from its committed lock file. Quick when
# everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t packages < <(grep -vE '^\s*(#|$)' scripts/apt-packages.txt)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "Debian packages are missing and this is not root: run 'sudo make deps'" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Node.js and npm come with the machine; Debian's own are the fallback.
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing Node.js and npm from Debian"
  apt-get install -y -qq nodejs npm >/dev/null
fi

for dir in frontend devserver e2e; do
  [[ -f $dir/package-lock.json ]] || continue
  stamp=$dir/node_modules/.package-lock.json
  if [[ ! -f $stamp || $dir/package-lock.json -nt $stamp ]]; then
    echo "Installing npm packages of $dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done

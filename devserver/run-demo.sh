#!/usr/bin/env bash
# Starts the local back end for `make run`: 127.0.0.1:54321, data kept in
# build/devserver-data, migrations and seed applied, a release manifest in the
# public bucket "tandem-releases", and the demo sign-in printed. Runs until it
# is stopped.
#
# Settings (environment): VEMRA_DEVSERVER_HOST, VEMRA_DEVSERVER_PORT,
# VEMRA_DEVSERVER_DATA_DIR, VEMRA_DEVSERVER_DEMO_EMAIL, VEMRA_DEVSERVER_DEMO_PASSWORD,
# VEMRA_DEMO_RELEASE_VERSION (default 0.4.2), and VEMRA_DEMO_PACKAGE: an installer
# file to publish with the manifest, signed with the development key in keys/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
cd "$here"

if [[ ! -d node_modules ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi

host=${VEMRA_DEVSERVER_HOST:-127.0.0.1}
port=${VEMRA_DEVSERVER_PORT:-54321}
data=${VEMRA_DEVSERVER_DATA_DIR:-$root/build/devserver-data}
email=${VEMRA_DEVSERVER_DEMO_EMAIL:-demo@vemra.test}
password=${VEMRA_DEVSERVER_DEMO_PASSWORD:-tandem-demo-2026}
version=${VEMRA_DEMO_RELEASE_VERSION:-0.4.2}
url="http://$host:$port"
mkdir -p "$data"

node src/main.js --host "$host" --port "$port" --data-dir "$data" \
  --demo-email "$email" --demo-password "$password" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
trap 'exit 0' INT TERM

healthy() {
  node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' "$url/health"
}
for _ in $(seq 1 120); do
  if healthy; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "vemra-devserver did not start" >&2
    exit 1
  fi
  sleep 0.5
done
healthy

release=$(mktemp -d)
trap 'rm -rf "$release"; kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
platforms='{}'
if [[ -n ${VEMRA_DEMO_PACKAGE:-} ]]; then
  package_name=$(basename "$VEMRA_DEMO_PACKAGE")
  minisign -S -s keys/update-signing.key -m "$VEMRA_DEMO_PACKAGE" -x "$release/$package_name.sig" </dev/null >/dev/null
  node src/cli.js upload tandem-releases "$package_name" "$VEMRA_DEMO_PACKAGE" --url "$url" >/dev/null
  signature=$(base64 -w0 "$release/$package_name.sig")
  platforms=$(printf '{"windows-x86_64":{"url":"%s/storage/v1/object/public/tandem-releases/%s","signature":"%s"}}' "$url" "$package_name" "$signature")
fi
printf '{"version":"%s","notes":"Versão de demonstração do servidor local.","pub_date":"%s","platforms":%s}\n' \
  "$version" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$platforms" >"$release/latest.json"
node src/cli.js upload tandem-releases latest.json "$release/latest.json" --url "$url" >/dev/null

echo "Local back end on $url (data in $data)"
echo "Release manifest: $url/storage/v1/object/public/tandem-releases/latest.json (version $version)"
echo "Demo sign-in: e-mail $email, password $password"
wait "$server"

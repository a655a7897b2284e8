#!/usr/bin/env bash
# The three steps of a release: build the package of the program's tree,
# sign it with minisign, publish it with its manifest in the back end's public
# bucket "tandem-releases". Linux by default; VEMRA_RELEASE_PLATFORM=windows-x86_64
# signs and publishes a Windows installer instead.
#
#   scripts/release.sh package VERSION [--development] [-- CMAKE_ARGS...]
#   scripts/release.sh sign VERSION [SECRET_KEY_FILE]
#   scripts/release.sh publish VERSION [BACKEND_URL]
#
# package: configures a release build of VERSION in build/release-package/VERSION
#   (VEMRA_RELEASE_BUILD_DIR/VERSION when that is set; extra arguments go to cmake: a release passes its back-end address and its
#   public key, -DVEMRA_BACKEND_ADDRESS=https://... -DVEMRA_UPDATE_PUBKEY=...),
#   installs it into a fresh prefix and packs its version folder
#   (lib/vemra-tandem/VERSION: bin/ and share/) as
#   build/releases/vemra-tandem-VERSION-linux-x86_64.tar.gz. It refuses unless
#   the back-end address is HTTPS and the update key is not the development
#   key, with plain http off. --development builds a release for tests instead:
#   the development defaults (the local back end over plain http, the
#   development key, whose secret is in the repository) are allowed, and the
#   step says so; such a package is never for users.
# sign: checks that the package's program carries VERSION, then writes the
#   package's signature beside it (.minisig), with the trusted comment
#   "version:VERSION file:NAME" that the updater checks; the key is the
#   development key devserver/keys/update-signing.key unless one is given.
# Windows (VEMRA_RELEASE_PLATFORM=windows-x86_64): the package is an installer,
#   build/releases/vemra-tandem-VERSION-windows-x86_64-setup.exe, which is not
#   made here (the package step refuses); sign checks that the installer's
#   version resource names VERSION as its ProductVersion.
# publish: uploads the package and a latest.json that offers it for
#   the platform ("linux-x86_64" unless told otherwise), through the devserver's command line (the service role key
#   of VEMRA_DEVSERVER_JWT_SECRET); the back end is http://127.0.0.1:54321
#   unless one is given. VEMRA_RELEASE_NOTES sets the notes; with
#   VEMRA_RELEASE_FOLDER both go into that folder of the bucket, so releases
#   published side by side on one back end (tests) stay apart.
#
# Settings (environment): VEMRA_RELEASE_DIR (default build/releases),
# VEMRA_RELEASE_BUILD_DIR (default build/release-package), JOBS (parallel build
# jobs, default 4), VEMRA_RELEASE_PLATFORM (default linux-x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  sed -n '7,9p' "$0" | sed 's/^# *//' >&2
  exit 2
}
fail() {
  echo "release: $*" >&2
  exit 1
}
# A cache variable of a configured build.
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
(($# >= 2)) || usage
step=$1 version=$2
shift 2
[[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] ||
  { echo "VERSION must read MAJOR.MINOR.PATCH: $version" >&2; exit 2; }

releases=$(realpath -m "${VEMRA_RELEASE_DIR:-build/releases}")
platform=${VEMRA_RELEASE_PLATFORM:-linux-x86_64}
case $platform in
  linux-x86_64) name=vemra-tandem-$version-linux-x86_64.tar.gz ;;
  windows-x86_64) name=vemra-tandem-$version-windows-x86_64-setup.exe ;;
  *) echo "VEMRA_RELEASE_PLATFORM must be linux-x86_64 or windows-x86_64: $platform" >&2; exit 2 ;;
esac
package=$releases/$name
bucket=tandem-releases

case $step in
  package)
    [[ $platform == linux-x86_64 ]] ||
      fail "the Windows installer is not built in this repository: put it at $package, then sign"
    development=0
    if [[ ${1:-} == --development ]]; then
      development=1
      shift
    fi
    [[ ${1:-} == -- ]] && shift
    build=$(realpath -m "${VEMRA_RELEASE_BUILD_DIR:-$root/build/release-package}")/$version
    plain_http=OFF
    ((development)) && plain_http=ON
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMRA_BUILD_TESTS=OFF \
      -DVEMRA_VERSION="$version" -DVEMRA_UPDATE_PLAIN_HTTP_LOOPBACK="$plain_http" "$@" >/dev/null
    address=$(cached "$build" VEMRA_BACKEND_ADDRESS)
    pubkey=$(cached "$build" VEMRA_UPDATE_PUBKEY)
    development_key=$(tr -d '[:space:]' <"$root/devserver/keys/update-signing.pub.b64")
    if ((development)); then
      trusted="the update key given"
      [[ $pubkey == "$development_key" ]] && trusted="the development key"
      echo "release: a development release, for tests: it trusts $trusted, fetches from $address" \
        "and takes plain http from this computer; never publish it to users" >&2
    else
      [[ $address == https://* ]] ||
        fail "the back-end address is $address: a release needs -DVEMRA_BACKEND_ADDRESS=https://... (or --development for a release for tests)"
      [[ $pubkey != "$development_key" ]] ||
        fail "the update key is the development key, whose secret is in the repository: a release needs -DVEMRA_UPDATE_PUBKEY=... (or --development)"
      [[ $(cached "$build" VEMRA_UPDATE_PLAIN_HTTP_LOOPBACK) == OFF ]] ||
        fail "plain http is on: a release takes HTTPS alone (or --development)"
    fi
    cmake --build "$build" --target vemra-tandem -j "${JOBS:-4}"
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    cmake --install "$build" --prefix "$prefix" >/dev/null
    tree=$prefix/lib/vemra-tandem/$version
    [[ -x $tree/bin/vemra-tandem ]] || fail "the install step laid out no $tree/bin/vemra-tandem"
    chmod 755 "$tree"
    mkdir -p "$releases"
    tar -C "$tree" --owner=0 --group=0 --numeric-owner --sort=name -czf "$package.part" .
    mv "$package.part" "$package"
    echo "$package"
    ;;
  sign)
    key=${1:-$root/devserver/keys/update-signing.key}
    [[ -f $package ]] || { echo "no package $package: run the package step first" >&2; exit 1; }
    # The version the package's own program carries, read without running it.
    if [[ $platform == windows-x86_64 ]]; then
      # The installer's version resource: ProductVersion in UTF-16.
      reported=$(LC_ALL=C grep -aoP 'P\x00r\x00o\x00d\x00u\x00c\x00t\x00V\x00e\x00r\x00s\x00i\x00o\x00n\x00\x00\x00(\x00\x00)?([0-9A-Za-z.+-]\x00)+' "$package" |
        tr -d '\000' | sort -u | sed 's/^ProductVersion//' || true)
    else
      reported=$({ tar -xzOf "$package" ./bin/vemra-tandem 2>/dev/null ||
        tar -xzOf "$package" bin/vemra-tandem 2>/dev/null; } |
        grep -aoE 'vemra-tandem-version=[0-9A-Za-z.+-]+' | sort -u | sed 's/^vemra-tandem-version=//' || true)
    fi
    [[ $reported == "$version" ]] ||
      fail "the package's program does not report $version (it reports: ${reported:-nothing}): $package"
    # A key with a password asks for it on the terminal.
    minisign -S -s "$key" -t "version:$version file:$name" -m "$package" -x "$package.minisig" >/dev/null
    echo "$package.minisig"
    ;;
  publish)
    url=${1:-http://127.0.0.1:54321}
    [[ -f $package.minisig ]] || { echo "no signature $package.minisig: run the sign step first" >&2; exit 1; }
    cli=(node "$root/devserver/src/cli.js")
    [[ -d $root/devserver/node_modules ]] ||
      (cd "$root/devserver" && npm ci --no-audit --no-fund --loglevel=error)
    objects=${VEMRA_RELEASE_FOLDER:+$VEMRA_RELEASE_FOLDER/}
    "${cli[@]}" upload "$bucket" "$objects$name" "$package" --url "$url" >/dev/null
    manifest=$(mktemp)
    trap 'rm -f "$manifest"' EXIT
    VERSION=$version URL="$url/storage/v1/object/public/$bucket/$objects$name" PLATFORM=$platform \
      SIGNATURE=$(base64 -w0 "$package.minisig") NOTES=${VEMRA_RELEASE_NOTES:-} \
      node -e '
        const e = process.env;
        console.log(JSON.stringify({
          version: e.VERSION, notes: e.NOTES, pub_date: new Date().toISOString(),
          platforms: { [e.PLATFORM]: { url: e.URL, signature: e.SIGNATURE } },
        }, null, 2));' >"$manifest"
    "${cli[@]}" upload "$bucket" "${objects}latest.json" "$manifest" --url "$url" >/dev/null
    echo "$url/storage/v1/object/public/$bucket/${objects}latest.json"
    ;;
  *) usage ;;
esac

#!/usr/bin/env bash
# libsodium for the MinGW-w64 cross build, from Debian's source package.
#
#   scripts/build-libsodium-mingw.sh PREFIX
#
# Installs a static libsodium (include/, lib/libsodium.a) into PREFIX, unless
# PREFIX already holds one. The source comes through apt with a source list of
# its own (cmake/libsodium/debian.sources) and apt's state in PREFIX.work, so
# nothing under /etc/apt changes: apt verifies the archive's signed indexes
# and the downloaded files against them, and dpkg-source checks them against
# the .dsc again and applies Debian's patches. JOBS sets the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($# == 1)) || { sed -n '4p' "$0" | sed 's/^# *//' >&2; exit 2; }
prefix=$(realpath -m "$1")
stamp=$prefix/debian-version
if [[ -f $stamp && -f $prefix/lib/libsodium.a && -f $prefix/include/sodium.h ]]; then
  exit 0
fi

work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/parts" "$work/source"
cp "$root/cmake/libsodium/debian.sources" "$work/parts/"
: >"$work/none.list"
apt_options=(
  -o Dir::Etc::SourceList="$work/none.list" -o Dir::Etc::SourceParts="$work/parts"
  -o Dir::State="$work/apt" -o Dir::State::status=/var/lib/dpkg/status
  -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User=root -qq
)
echo "libsodium for MinGW-w64: Debian's source into $work" >&2
apt-get "${apt_options[@]}" update
(cd "$work/source" && apt-get "${apt_options[@]}" source --download-only libsodium)
dsc=$(ls "$work"/source/libsodium_*.dsc)
dpkg-source --require-strong-checksums -x "$dsc" "$work/tree" >/dev/null
version=$(sed -n 's/^Version: //p' "$dsc")

cd "$work/tree"
# Debian's tree has no configure script; config.guess and config.sub come
# from the installed autotools, not from the network.
DO_NOT_UPDATE_CONFIG_SCRIPTS=1 ./autogen.sh >/dev/null 2>&1
./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix --prefix="$prefix" \
  --disable-shared --enable-static --disable-dependency-tracking --disable-debug >/dev/null
make -j "${JOBS:-3}" >/dev/null
make install >/dev/null
echo "$version" >"$stamp"
rm -rf "$work"
echo "libsodium $version for MinGW-w64 in $prefix" >&2

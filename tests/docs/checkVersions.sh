#!/usr/bin/env bash
# The version is the interface header's: every other place that writes it (the programs'
# manifests and man pages, the Debian changelog) must say the same.
set -euo pipefail
src=$1
version=$(sed -n 's/^#define YMMUSIC_VERSION_STRING "\([0-9.]*\)"$/\1/p' "$src/api/ymMusic.h")
[ -n "$version" ] || { echo "checkVersions: no YMMUSIC_VERSION_STRING in api/ymMusic.h"; exit 1; }
failed=0
expect() { # file, the text it must hold
  if ! grep -qF -- "$2" "$src/$1"; then
    echo "checkVersions: $1 does not say $2 (the header says $version)"
    failed=1
  fi
}
expect app/ymplayer.manifest "name=\"ymplayer\" version=\"$version.0\""
expect tools/windows/ymtool.manifest "name=\"ymmusic.ymtool\" version=\"$version.0\""
expect app/ymplayer.1 "\"ymmusic $version\""
head -1 "$src/packaging/changelog" | grep -qF "ymmusic ($version)" ||
  { echo "checkVersions: packaging/changelog does not begin with ymmusic ($version)"; failed=1; }
exit $failed

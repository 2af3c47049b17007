#!/usr/bin/env bash
# The voices and stereo script (voicesScript.c) run by another build, compared byte for byte
# with the native build's run:
#   compareBuilds.sh NAME NATIVE_SCRIPT RUNNER...
# RUNNER... is the command that runs the other build's script ("wine build/mingw/.../voicesScript.exe",
# "node build/wasm/.../voicesScript.js"); both get the output file and the songs. Prints one
# PASS or FAIL line; exits non-zero on a difference.
set -uo pipefail
name=$1
native=$(realpath "$2")
shift 2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d /tmp/ymmusic-voices.XXXXXX)
trap 'rm -rf "$work"' EXIT
# Songs copied into the work folder, so that every runner reads them by a short relative name.
cp "$root/data/embeddedSong.lzh" "$root/tests/data/golden/ymt2-4v.ym" "$root/tests/data/golden/mix-signed.ym" "$work/"
songs=(embeddedSong.lzh ymt2-4v.ym mix-signed.ym)
(cd "$work" && "$native" native.raw "${songs[@]}") || { echo "FAIL $name: the native script failed"; exit 1; }
(cd "$work" && "$@" other.raw "${songs[@]}") || { echo "FAIL $name: the script failed"; exit 1; }
if cmp -s "$work/native.raw" "$work/other.raw"; then
  echo "PASS $name: voices and stereo as the native build, in every request size ($(stat -c %s "$work/native.raw") bytes)"
else
  echo "FAIL $name: voices and stereo differ from the native build: $(cmp "$work/native.raw" "$work/other.raw" | head -1)"
  exit 1
fi

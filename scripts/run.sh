#!/usr/bin/env bash
# Sets up, builds and plays the built-in song.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh run
bash scripts/build.sh release
# ymtool plays the built-in song with a live view, muted where there is no audio device; it is
# not built when its libraries are missing, and the program itself plays instead.
if [ -x build/release/tools/ymtool ]; then
  exec build/release/tools/ymtool play "$@"
fi
exec build/release/app/ymplayer

#!/usr/bin/env bash
# Sets up, builds and plays the built-in song.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh run
bash scripts/build.sh release
exec build/release/app/ymplayer

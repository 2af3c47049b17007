#!/usr/bin/env bash
# Sets up, builds the programs and plays the built-in song with ymtool's live view (muted, with
# one line of notice, where there is no audio device). Arguments go to `ymtool play`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh run
bash scripts/build.sh play
exec build/play/tools/ymtool play "$@"

#!/usr/bin/env bash
# Builds the libFuzzer targets, replays their regression inputs and seeds, and fuzzes each for
# about a minute (all of it under ten minutes on a two-core machine).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash scripts/build.sh fuzz
bash scripts/fuzz.sh 60 build/fuzz

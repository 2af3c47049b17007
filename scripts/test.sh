#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the unit suites under CTest, then every step
# of scripts/test.d/ in order. Fails when anything fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh test
bash scripts/build.sh release
ctest --preset release
for step in scripts/test.d/*.sh; do
  [ -e "$step" ] || continue
  echo "== $step"
  bash "$step"
done

#!/usr/bin/env bash
# The web player: the wasm preset built with emscripten, its voices and stereo script against
# the native one (tests/voices/), then (node --test) the module's renders
# against the native ones of webReference, its messages, controls and heap, the resampler's
# quality, the page's own logic, and the page in headless Chromium and Firefox ESR (Firefox's
# sound into a PulseAudio null sink the tests start). YM_WASM_BUILD_DIR and YM_NATIVE_BUILD_DIR
# choose other build directories; YM_BROWSERS=chromium (or firefox) runs the page in one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
native=$(realpath -m "${YM_NATIVE_BUILD_DIR:-build/release}")
wasm=$(realpath -m "${YM_WASM_BUILD_DIR:-build/wasm}")
cmake --build "$native" --target webReference voicesScript -j "$(nproc)"
cmake --preset wasm -B "$wasm" >/dev/null
cmake --build "$wasm" -j "$(nproc)"
# The voices and stereo of the interface, the wasm build under node against the native one.
voices=0
bash tests/voices/compareBuilds.sh wasm "$native/tests/voicesScript" node "$wasm/voices/voicesScript.js" || voices=1
cd web
# The pinned browser driver, installed again only when the lock file changed.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
# One file at a time (the browser test counts missed render quanta, which a busy machine
# makes), each in a node --test run of its own: Debian 12's node 18 has no --test-concurrency.
export YM_WASM_BUILD_DIR="$wasm" YM_NATIVE_BUILD_DIR="$native"
status=$voices
# The page's tests run once for each browser, each in a process of its own.
for t in tests/*.test.mjs; do
  if [ "$t" = tests/browser.test.mjs ] && [ -z "${YM_BROWSERS:-}" ]; then
    for b in chromium firefox; do
      YM_BROWSERS=$b node --test "$t" || status=1
    done
  else
    node --test "$t" || status=1
  fi
done
exit $status

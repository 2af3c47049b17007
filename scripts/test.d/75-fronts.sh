#!/usr/bin/env bash
# The fronts agree on every file (tests/fronts/frontsTest.py): a table of files written by
# frontsTable, each song through ymtool, the GStreamer element (when it is built) and the web
# module under node, the same samples, titles, durations and song counts. YM_WASM_BUILD_DIR and
# YM_NATIVE_BUILD_DIR choose other build directories, as for 70-web.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
native=$(realpath -m "${YM_NATIVE_BUILD_DIR:-build/release}")
wasm=$(realpath -m "${YM_WASM_BUILD_DIR:-build/wasm}")
cmake --build "$native" --target frontsTable ymtool ymmusic -j "$(nproc)"
gst=""
# The element is built where GStreamer's development files were found.
if [[ $(cmake --build "$native" --target help) == *gstymmusic* ]]; then
  cmake --build "$native" --target gstymmusic -j "$(nproc)"
  gst="$native/gst"
fi
cmake --preset wasm -B "$wasm" >/dev/null
cmake --build "$wasm" --target ymmusic_wasm -j "$(nproc)"
YM_FRONTS_TABLE="$native/tests/frontsTable" YMTOOL="$native/tools/ymtool" YM_LIBRARY="$native/libymmusic.so" \
  YM_GST_PLUGIN_DIR="$gst" YM_WASM_PLAYER_DIR="$wasm/player" \
  /usr/bin/python3 tests/fronts/frontsTest.py

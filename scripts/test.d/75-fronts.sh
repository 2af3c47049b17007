#!/usr/bin/env bash
# The fronts agree on every file (tests/fronts/frontsTest.py): a table of files written by
# frontsTable, each song through ymtool, the GStreamer element, the VLC module and the Audacious
# plugin (each when it is built) and the web module under node, the same samples, titles,
# durations and song counts. YM_WASM_BUILD_DIR and YM_NATIVE_BUILD_DIR choose other build
# directories, as for 70-web.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
native=$(realpath -m "${YM_NATIVE_BUILD_DIR:-build/release}")
wasm=$(realpath -m "${YM_WASM_BUILD_DIR:-build/wasm}")
cmake --build "$native" --target frontsTable ymtool ymmusic -j "$(nproc)"
# The plugins are built where their players' development files were found; VLC's is run
# through cvlc as an unprivileged user (setpriv), Audacious's in a D-Bus session of its own.
targets=$(cmake --build "$native" --target help)
gst="" vlc="" audacious="" session=()
if [[ $targets == *gstymmusic* ]]; then
  cmake --build "$native" --target gstymmusic -j "$(nproc)"
  gst="$native/gst"
fi
if [[ $targets == *ymmusic_vlc* ]] && command -v cvlc setpriv >/dev/null; then
  cmake --build "$native" --target ymmusic_vlc -j "$(nproc)"
  vlc="$native/vlc/libymmusic_plugin.so"
fi
if [[ $targets == *audacious_ymmusic* ]] && command -v dbus-run-session audtool >/dev/null; then
  cmake --build "$native" --target audacious_ymmusic -j "$(nproc)"
  audacious="$native/audacious/Input/ymmusic.so"
  session=(dbus-run-session --)
fi
cmake --preset wasm -B "$wasm" >/dev/null
cmake --build "$wasm" --target ymmusic_wasm -j "$(nproc)"
"${session[@]}" env YM_FRONTS_TABLE="$native/tests/frontsTable" YMTOOL="$native/tools/ymtool" \
  YM_LIBRARY="$native/libymmusic.so" YM_SOURCE_DIR="$PWD" YM_WASM_PLAYER_DIR="$wasm/player" \
  YM_GST_PLUGIN_DIR="$gst" YM_VLC_PLUGIN="$vlc" YM_AUDACIOUS_PLUGIN="$audacious" \
  /usr/bin/python3 tests/fronts/frontsTest.py

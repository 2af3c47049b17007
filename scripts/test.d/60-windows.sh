#!/usr/bin/env bash
# The Windows program: cross-built for 32-bit x86 with MinGW-w64, its file checked (exports,
# imports, manifest), then run under Wine with and without an audio server; and the voices and
# stereo script (tests/voices/) run under Wine against the native build.
# YM_WINDOWS_BUILD_DIR and YM_NATIVE_BUILD_DIR choose other build directories.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cross=${YM_WINDOWS_BUILD_DIR:-build/mingw}
native=${YM_NATIVE_BUILD_DIR:-build/release}
set -e
cmake --preset mingw -B "$cross" >/dev/null
cmake --build "$cross" --target ymplayer windowLockWine voicesScript -j "$(nproc)"
# The native reference for the sound comparison.
cmake --build "$native" --target checkCapture voicesScript -j "$(nproc)"
set +e
status=0
bash tests/windows/checkExe.sh "$cross/app/ymplayer.exe" . || status=1
# Generous: a fresh prefix takes about 15 s and the run itself a few more; this only catches
# a hang.
timeout 600 bash tests/windows/wineEndToEnd.sh "$cross/app/ymplayer.exe" \
  "$cross/tests/windows/windowLockWine.exe" "$native/tests/checkCapture" || status=1
# The voices and stereo of the interface, the Windows build under Wine against the native one.
winePrefix=$(mktemp -d /tmp/ymmusic-voices-wine.XXXXXX)
WINEPREFIX=$winePrefix WINEDEBUG=-all bash tests/voices/compareBuilds.sh windows \
  "$native/tests/voicesScript" wine "$(realpath "$cross")/tests/windows/voicesScript.exe" || status=1
WINEPREFIX=$winePrefix wineserver -k >/dev/null 2>&1
rm -rf "$winePrefix"
exit $status

#!/usr/bin/env bash
# The Windows program: cross-built for 32-bit x86 with MinGW-w64, its file checked (exports,
# imports, manifest), then run under Wine with and without an audio server; the voices and
# stereo script (tests/voices/) run under Wine against the native build; ymtool for Windows,
# cross-built for 32-bit x86 and x86-64, run under Wine (a 32-bit and a 64-bit prefix) against
# the native ymtool.
# YM_WINDOWS_BUILD_DIR, YM_WINDOWS64_BUILD_DIR and YM_NATIVE_BUILD_DIR choose other build
# directories.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cross=${YM_WINDOWS_BUILD_DIR:-build/mingw}
cross64=${YM_WINDOWS64_BUILD_DIR:-build/mingw64}
native=${YM_NATIVE_BUILD_DIR:-build/release}
set -e
cmake --preset mingw -B "$cross" >/dev/null
cmake --build "$cross" --target ymplayer windowLockWine voicesScript ymtool -j "$(nproc)"
cmake --preset mingw64 -B "$cross64" >/dev/null
cmake --build "$cross64" --target ymtool -j "$(nproc)"
# The native references: the sound the program plays, the voices script and ymtool.
cmake --build "$native" --target checkCapture voicesScript ymtool -j "$(nproc)"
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
timeout 600 bash tests/windows/ymtoolWine.sh "$cross/tools/ymtool.exe" "$native/tools/ymtool" tests/data win32 || status=1
timeout 600 bash tests/windows/ymtoolWine.sh "$cross64/tools/ymtool.exe" "$native/tools/ymtool" tests/data win64 || status=1
exit $status

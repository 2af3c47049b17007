#!/usr/bin/env bash
# The Windows program: cross-built for 32-bit x86 with MinGW-w64, its file checked (exports,
# imports, manifest), then run under Wine with and without an audio server.
# YM_WINDOWS_BUILD_DIR and YM_NATIVE_BUILD_DIR choose other build directories.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cross=${YM_WINDOWS_BUILD_DIR:-build/mingw}
native=${YM_NATIVE_BUILD_DIR:-build/release}
set -e
cmake --preset mingw -B "$cross" >/dev/null
cmake --build "$cross" --target ymplayer windowLockWine -j "$(nproc)"
# The native reference for the sound comparison.
cmake --build "$native" --target checkCapture -j "$(nproc)"
set +e
status=0
bash tests/windows/checkExe.sh "$cross/app/ymplayer.exe" . || status=1
# Generous: a fresh prefix takes about 15 s and the run itself a few more; this only catches
# a hang.
timeout 600 bash tests/windows/wineEndToEnd.sh "$cross/app/ymplayer.exe" \
  "$cross/tests/windows/windowLockWine.exe" "$native/tests/checkCapture" || status=1
exit $status

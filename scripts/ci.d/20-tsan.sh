#!/usr/bin/env bash
# The sound server, its SDL device and the playback controls under ThreadSanitizer: the built-in
# song plays through the server while another thread works play, pause, stop, seek, restart and
# loop mode; several threads start and stop the server at once; the server suite and the device
# suite run beside it. Any report fails the step.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)" --target soundThreadsTest soundServerTest platformTest
# One at a time. SDL opens its devices paused, and under the instrumentation its audio thread
# reliably writes a chunk of its own silence before the device layer unpauses it, so the device
# suite's exact-stream case (checked in the release and asan builds) is left out here; its
# threads are still exercised by the other device cases and by the song played through the
# server.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --preset tsan -j 1 --no-tests=error -R '^(SoundServer[A-Za-z]*|SdlWaveOutTest)\.' \
    -E '^SdlWaveOutTest\.PlaysTheQueuedBuffersExactly'

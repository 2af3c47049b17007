#!/usr/bin/env bash
# The Windows program run as a user would run it, under Wine on a virtual X display.
#
#   wineEndToEnd.sh YMPLAYER_EXE WINDOW_LOCK_EXE CHECK_CAPTURE
#
# In one fresh 32-bit prefix:
# - WINDOW_LOCK_EXE (tests/windows/windowLockWine.cpp) shows the box over windows of its own
#   and checks what the window lock does to them;
# - with no audio server, the wave-output device cannot be opened: the program must end by
#   itself with exit code 0 and never show its box (a box would wait for ever); on the way it
#   must have loaded the common controls of version 6 that its manifest asks for;
# - with a private PulseAudio server whose only sink writes the stream into a pipe: the box
#   "Information" must appear, the sound must be what the engine renders for the built-in song
#   (CHECK_CAPTURE compares them), and closing the box with Return must end the program with
#   exit code 0.
# Prints one line per check and a closing count; exits non-zero when a check fails.
set -uo pipefail
exe=$(realpath "$1")
windowLockExe=$(realpath "$2")
checkCapture=$(realpath "$3")
for tool in wine wineboot wineserver Xvfb xdotool pulseaudio; do
  command -v "$tool" >/dev/null || { echo "wineEndToEnd: $tool is missing (bash scripts/setup.sh test)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/ymplayer-wine.XXXXXX)
# shellcheck source=wineChecks.sh
. "$(dirname "${BASH_SOURCE[0]}")/wineChecks.sh"

# Everything the run leaves behind stays in $work: home, runtime dir, prefix, sockets.
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The audio clients never start a server of their own, and look for ours only.
printf 'autospawn = no\n' > "$work/client.conf"
export PULSE_CLIENTCONFIG=$work/client.conf PULSE_SERVER=unix:$work/pulse.sock

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
waitFor 30 test -s "$work/display" || { echo "wineEndToEnd: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -n1 "$work/display")

# A fresh prefix. Without a window manager Wine would close the box only after a delay; the
# program's sound goes to PulseAudio and nowhere else.
wineboot -i >"$work/wineboot.log" 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
wineserver -w

boxWindow() { xdotool search --name '^Information$' 2>/dev/null | head -n1; }
boxShown() { [ -n "$(boxWindow)" ]; }

# 1. The window lock on real windows.
timeout 120 wine "$windowLockExe" 2>"$work/windowLock.log" | tr -d '\r' | sed 's/^/     /'
rc=${PIPESTATUS[0]}
check "the window lock does its work on real windows (exit code $rc)" test "$rc" -eq 0
wineserver -w

# 2. No audio server: no box, exit code 0. Wine names each DLL it loads: the manifest must
# bring the common controls of version 6, which live apart from the system's own.
WINEDEBUG=-all,+loaddll timeout 120 wine "$exe" >"$work/noaudio.log" 2>&1
rc=$?
check "without an audio device the program exits with code 0 by itself (got $rc)" test "$rc" -eq 0
check "the manifest brings version 6 of the common controls" \
  grep -qi 'Loaded L".*winsxs.*microsoft\.windows\.common-controls_[0-9a-f]*_6\.0\.[^"]*comctl32\.dll"' \
  "$work/noaudio.log"
wineserver -w

# 3. A private audio server that writes the stream into a pipe, paced by the system clock.
cat >"$work/pulse.pa" <<EOF
load-module module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1
load-module module-pipe-sink file=$work/sink.fifo sink_name=capture format=s16le rate=44100 channels=1 use_system_clock_for_timing=yes
set-default-sink capture
EOF
pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
  --log-level=debug --log-target=file:"$work/pulse.log" -F "$work/pulse.pa" >/dev/null 2>&1 &
pids+=($!)
if ! waitFor 30 test -S "$work/pulse.sock" || ! waitFor 10 test -p "$work/sink.fifo"; then
  echo "wineEndToEnd: PulseAudio did not start" >&2
  cat "$work/pulse.log" >&2
  exit 2
fi
cat "$work/sink.fifo" >"$work/capture.raw" &
pids+=($!)

# Wine asks the server for a buffer of 30 ms only, which a busy machine can let run dry: the
# server then plays silence in the middle of the song. 300 ms is ample; the stream and its
# samples stay as they are.
PULSE_LATENCY_MSEC=300 wine "$exe" >"$work/audio.log" 2>&1 &
player=$!
box=
waitFor 60 boxShown && box=$(boxWindow)
check "the box \"Information\" appears" test -n "$box"
if [ -n "$box" ]; then
  sleep 3 # 500 ms of silence, then a good stretch of the song
  # Close it as a user would: give it the focus and press Return. Keys sent the instant a
  # window maps can be lost, so repeat until the box is gone.
  for _ in $(seq 1 50); do
    boxShown || break
    timeout 5 xdotool windowfocus --sync "$box" key Return >/dev/null 2>&1
    sleep 0.3
  done
  check "Return closes the box" test -z "$(boxWindow)"
fi
playerGone() { ! kill -0 "$player" 2>/dev/null; }
rc=124
if waitFor 30 playerGone; then
  wait "$player"
  rc=$?
else
  kill "$player" 2>/dev/null
fi
check "closing the box ends the program with exit code 0 (got $rc)" test "$rc" -eq 0
sleep 0.5 # let the sink write out the silence that follows the stream
if ! check "the sound is the built-in song as the engine renders it" "$checkCapture" "$work/capture.raw"; then
  underruns=$(grep -c 'Implicit underrun' "$work/pulse.log")
  echo "     the audio server ran out of samples $underruns times"
fi

echo "windows end-to-end: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

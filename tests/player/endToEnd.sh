#!/usr/bin/env bash
# ymplayer as a user meets it, on a headless machine:
#
#   endToEnd.sh box       YMPLAYER CHECKER   under Xvfb with SDL's disk audio: the box appears,
#                                            the stream is checked, Return closes it, exit 0
#   endToEnd.sh noDevice  YMPLAYER           no audio device: no box, exit 0
#   endToEnd.sh console   YMPLAYER           no display: the prompt, then Enter or end of input
#                                            ends the program with exit 0
#   endToEnd.sh unreachableDisplay YMPLAYER  a display is named but cannot be opened: the same
#                                            prompt, and Enter ends the program
#   endToEnd.sh signals   YMPLAYER           SIGTERM and SIGINT while the box (under Xvfb) or
#                                            the prompt (no display) is up: the box closes and
#                                            the program ends through its clean-up, exit 0
#
# Waits are bounded (a hang fails the test instead of blocking it); none of them is a timing
# check.
set -euo pipefail

mode=$1
player=$2
checker=${3:-}
work=$(mktemp -d)
pids=()   # each leads its own process group (the box of SDL is a child of the player)
cleanup() {
  for p in "${pids[@]}"; do kill -KILL -- "-$p" 2>/dev/null || kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# In the sanitizer build: leaks of the libraries under SDL are not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh test installs it)"
  done
}

# waitFor SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds; fails after SECONDS.
waitFor() {
  local limit=$(( $1 * 10 )); shift
  for (( i = 0; i < limit; i++ )); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

startXvfb() {
  need Xvfb xwininfo xdotool
  exec 5>"$work/display"
  setsid Xvfb -displayfd 5 -nolisten tcp -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 5>&-
  waitFor 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

boxWindow() { xwininfo -root -tree | awk '/"Information"/ { print $1; exit }'; }
boxShown() { [ -n "$(boxWindow)" ]; }
bytesOf() { stat -c %s "$1" 2>/dev/null || echo 0; }
atLeast() { [ "$(bytesOf "$1")" -ge "$2" ]; }

# Runs the player in the background with its output in $work; sets $player_pid.
startPlayer() {
  setsid "$player" <"${1:-/dev/null}" >"$work/out.txt" 2>"$work/err.txt" &
  player_pid=$!
  pids+=($player_pid)
}

# Waits for the player's end and checks exit code 0.
expectCleanExit() {
  waitFor 10 gone "$player_pid" || fail "still running $1"
  local rc=0
  wait "$player_pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "exit code $rc $1; stderr: $(cat "$work/err.txt")"
}

case "$mode" in
box)
  startXvfb
  # One run of the player: the box, the stream while it is open, Return, exit 0, the check.
  # The check's exit code 3 (more silence ahead of the song than the server's, which SDL's
  # paused start can add on a crowded machine) is retried with a fresh run.
  runBox() {
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/stream.raw"
    unset SDL_DISKAUDIODELAY
    rm -f "$work/stream.raw"
    startPlayer
    waitFor 10 boxShown || fail "no \"Information\" box; stderr: $(cat "$work/err.txt")"
    # 0.5 s of silence and 1.5 s of song, in real time.
    wanted=$(( 2 * (22050 + 66150) ))
    waitFor 30 atLeast "$work/stream.raw" "$wanted" || fail "the stream stopped at $(bytesOf "$work/stream.raw") bytes"
    captured=$(bytesOf "$work/stream.raw")
    # Close the box as a user would: pointer onto it, Return, until it is gone.
    for (( tries = 0; tries < 20; tries++ )); do
      window=$(boxWindow)
      [ -n "$window" ] || break
      read -r width height < <(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
      xdotool mousemove --window "$window" $(( width / 2 )) $(( height / 2 )) key Return || true
      waitFor 1 gone "$player_pid" && break
    done
    boxShown && fail "the box is still open after $tries tries"
    expectCleanExit "after the box closed"
    # Everything written before the box closed is song; what follows may be cut to silence.
    "$checker" "$work/stream.raw" $(( captured / 2 - 22050 ))
  }
  for (( run = 1; ; run++ )); do
    rc=0
    runBox || rc=$?
    [ "$rc" -eq 3 ] && [ "$run" -lt 3 ] && { echo "retrying: SDL started with silence of its own"; continue; }
    [ "$rc" -eq 0 ] || fail "the captured stream is not the server's silence and the song"
    break
  done
  ;;

noDevice)
  startXvfb
  # A disk driver that cannot create its file, and a driver that does not exist.
  for driver in disk no-such-driver; do
    export SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE=/nonexistent-directory/stream.raw
    startPlayer
    waitFor 10 gone "$player_pid" || { boxShown && fail "a box was shown with driver $driver"; }
    boxShown && fail "a box was left open with driver $driver"
    expectCleanExit "with driver $driver"
  done
  ;;

console | unreachableDisplay)
  unset DISPLAY WAYLAND_DISPLAY
  endings="enter eof"
  if [ "$mode" = unreachableDisplay ]; then
    # A display number no X server listens on.
    for (( n = 4000; n < 4100; n++ )); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
    export DISPLAY=":$n"
    endings=enter
  fi
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/stream.raw"
  # Enter: a newline on a pipe that stays open; end of input: the pipe closed.
  for ending in $endings; do
    rm -f "$work/input"
    mkfifo "$work/input"
    startPlayer "$work/input"
    exec 3>"$work/input"
    waitFor 10 grep -qx "Information: play YM" "$work/out.txt" \
      || fail "no prompt ($ending); stdout: $(cat "$work/out.txt"); stderr: $(cat "$work/err.txt")"
    alive "$player_pid" || fail "ended before any input ($ending)"
    if [ "$ending" = enter ]; then
      echo >&3
      expectCleanExit "after Enter"
      exec 3>&-
    else
      exec 3>&-
      expectCleanExit "after the end of input"
    fi
  done
  ;;

signals)
  # The box stays up until the signal; the stream shows that the server played until then.
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/stream.raw"
  unset SDL_DISKAUDIODELAY
  startXvfb
  for signal in TERM INT; do
    rm -f "$work/stream.raw"
    startPlayer
    waitFor 10 boxShown || fail "no \"Information\" box; stderr: $(cat "$work/err.txt")"
    waitFor 10 atLeast "$work/stream.raw" 44100 || fail "no stream before SIG$signal"
    kill -"$signal" "$player_pid"
    expectCleanExit "after SIG$signal with the box open"
    boxShown && fail "the box is still open after SIG$signal"
  done
  # No display: the prompt waits on the terminal (a pipe that stays open) until the signal.
  unset DISPLAY WAYLAND_DISPLAY
  for signal in TERM INT; do
    rm -f "$work/input"
    mkfifo "$work/input"
    startPlayer "$work/input"
    exec 3>"$work/input"
    waitFor 10 grep -qx "Information: play YM" "$work/out.txt" || fail "no prompt before SIG$signal"
    kill -"$signal" "$player_pid"
    expectCleanExit "after SIG$signal at the prompt"
    exec 3>&-
  done
  ;;

*)
  fail "unknown mode $mode"
  ;;
esac
echo "ok: $mode"

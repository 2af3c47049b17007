#!/usr/bin/env bash
# ymtool for Windows run under Wine against the native ymtool, in a fresh prefix of its own.
#
#   ymtoolWine.sh YMTOOL_EXE NATIVE_YMTOOL DATA_DIR win32|win64
#
# DATA_DIR is tests/data. The checks: render to WAV (a file, and a folder of songs whose names
# are not ASCII, mirrored) and raw samples equal to the native render; info as text and JSON
# equal, of files, a folder and a playlist; pack equal; unpack of every header level and method
# equal; what needs a library the build lacks fails with one line and exit 1; play without an
# audio server fails with --require-audio and plays muted without it; play through a private
# PulseAudio server whose only sink writes into a pipe gives the native render's samples.
# Prints one line per check and a closing count; exits non-zero when a check fails.
set -uo pipefail
exe=$(realpath "$1")
native=$(realpath "$2")
data=$(realpath "$3")
arch=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for tool in wine wineboot wineserver pulseaudio; do
  command -v "$tool" >/dev/null || { echo "ymtoolWine: $tool is missing (bash scripts/setup.sh test)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/ymtool-wine.XXXXXX)
checkPrefix="$arch: "
# shellcheck source=wineChecks.sh
. "$here/wineChecks.sh"

mkdir -p "$work/home" "$work/run" "$work/songs"
chmod 700 "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run SOURCE_DATE_EPOCH=1700000000
export WINEPREFIX=$work/prefix WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
printf 'autospawn = no\n' > "$work/client.conf"
export PULSE_CLIENTCONFIG=$work/client.conf PULSE_SERVER=unix:$work/pulse.sock
wineboot -i >"$work/wineboot.log" 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
wineserver -w

win() { wine "$exe" "$@"; }
# same COMMAND...: the command's standard output and exit code from both programs are equal
same() {
  local rcW rcN
  (cd "$work/songs" && win "$@") >"$work/win.out" 2>"$work/win.err"; rcW=$?
  (cd "$work/songs" && "$native" "$@") >"$work/native.out" 2>/dev/null; rcN=$?
  [ "$rcW" -eq "$rcN" ] && cmp -s "$work/win.out" "$work/native.out" ||
    { echo "     exit $rcW and $rcN; $(head -c 300 "$work/win.err")"; return 1; }
}

# Songs of every kind, under names of several languages, in a folder with a folder inside.
cd "$work/songs"
mkdir -p "коллекция/サブ"
cp "$data/golden/ym3-song.ym" "été ♫.ym"
cp "$data/golden/"{ym2-sweep,ym5-rate60-clock2000000,ym6-effects,ymt2-4v,mix-signed}.ym "коллекция/"
cp "$data/lha/jlha-l0-ym6-effects.lzh" "коллекция/サブ/曲.lzh"
printf '%s\n' "коллекция/ym6-effects.ym" "été ♫.ym" > "liste.m3u"

check "render to WAV equals the native render" bash -c \
  'wine "$0" render "été ♫.ym" -o "sortie é.wav" && "$1" render "été ♫.ym" --format wav -o - > native.wav &&
   cmp "sortie é.wav" native.wav' "$exe" "$native"
check "raw samples on standard output equal the native render" same render "коллекция/ymt2-4v.ym" --format raw -o -
check "a stereo render equals the native one" same render --stereo acb "коллекция/ym6-effects.ym" --format wav -o -
check "info --json equals the native info of files, a folder and a playlist" \
  same info --json "été ♫.ym" "коллекция/" liste.m3u
check "info as text equals the native info" same info "коллекция/サブ/曲.lzh" "коллекция/mix-signed.ym"
check "a folder renders into a mirrored folder as natively" bash -c \
  'wine "$0" render "коллекция/" -o w/ >/dev/null && "$1" render "коллекция/" --format wav -o n/ >/dev/null &&
   [ "$(cd w && find . | sort)" = "$(cd n && find . | sort)" ] &&
   for f in $(cd n && find . -name "*.wav"); do "$1" render "коллекция/${f%.wav}".* --format wav -o - | cmp - "w/$f" || exit 1; done' \
  "$exe" "$native"
check "pack equals the native pack" same pack "été ♫.ym" -
for archive in "$data"/lha/jlha-l[012]-lh[567]-members.lzh "$data"/lha/jlha-l1-lh6-far.lzh "$data"/lha/jlha-l2-lh7-far.lzh; do
  name=$(basename "$archive" .lzh)
  check "unpack of $name equals the native unpack" bash -c \
    'wine "$0" unpack "$2" "w-$3/" >/dev/null && "$1" unpack "$2" "n-$3/" >/dev/null && diff -r "w-$3" "n-$3"' \
    "$exe" "$native" "$archive" "$name"
done
for missing in "render été*.ym -o x.flac:FLAC output needs libsndfile" "render été*.ym -o x.mp3:MP3 output needs libsndfile" \
    "render été*.ym --rate 48000 -o x.wav:--rate needs libsoxr" "show été*.ym -o x.png:show needs cairo"; do
  args=${missing%%:*} text=${missing#*:}
  # shellcheck disable=SC2086 # the arguments are words, the one name a pattern
  win $args >/dev/null 2>"$work/missing.err"
  rc=$?
  check "$args fails with one line (exit $rc)" bash -c \
    '[ "$0" -eq 1 ] && [ "$(wc -l < "$1")" -eq 1 ] && grep -qF -- "$2, which this build for Windows does not have" "$1"' \
    "$rc" "$work/missing.err" "$text"
done

# No audio server: the wave output cannot be opened.
win play --require-audio "été ♫.ym" </dev/null >/dev/null 2>"$work/noaudio.err"
rc=$?
check "play --require-audio without an audio server fails (exit $rc)" bash -c \
  '[ "$0" -eq 1 ] && grep -q "^ymtool: no audio device: " "$1"' "$rc" "$work/noaudio.err"
win play --seek 5 "été ♫.ym" </dev/null >/dev/null 2>"$work/muted.err"
rc=$?
check "play without an audio server plays muted (exit $rc)" bash -c \
  '[ "$0" -eq 0 ] && grep -q "playing muted" "$1"' "$rc" "$work/muted.err"

# A private audio server that writes the stream into a pipe, paced by the system clock.
cat >"$work/pulse.pa" <<PA
load-module module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1
load-module module-pipe-sink file=$work/sink.fifo sink_name=capture format=s16le rate=44100 channels=1 use_system_clock_for_timing=yes
set-default-sink capture
PA
pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
  --log-target=file:"$work/pulse.log" -F "$work/pulse.pa" >/dev/null 2>&1 &
pids+=($!)
if ! waitFor 30 test -S "$work/pulse.sock" || ! waitFor 10 test -p "$work/sink.fifo"; then
  echo "ymtoolWine: PulseAudio did not start" >&2
  exit 2
fi
cat "$work/sink.fifo" >"$work/capture.raw" &
pids+=($!)
PULSE_LATENCY_MSEC=300 win play --require-audio "été ♫.ym" </dev/null >/dev/null 2>"$work/audio.err"
rc=$?
check "play through the audio server ends by itself with exit 0 (got $rc)" test "$rc" -eq 0
sleep 0.5 # the silence after the stream
"$native" render "été ♫.ym" --format raw -o - >"$work/reference.raw"
check "what the audio server played is the native render" bash "$here/sameSong.sh" \
  "$work/capture.raw" "$work/reference.raw"

echo "ymtool under Wine ($arch): $passed passed, $failed failed"
[ "$failed" -eq 0 ]

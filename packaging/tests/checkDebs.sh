#!/usr/bin/env bash
# The Debian packages of build/packages/ as a user gets them:
#   checkDebs.sh PACKAGES_DIR NATIVE_REFERENCE_OUT
# their layout (dpkg-deb -c), lintian (no error), an install with dpkg -i, outside programs
# built against /usr through pkg-config and the CMake package, ymtool from /usr/bin against
# the golden renders, the man pages, and a purge that leaves nothing behind. As root only.
# The 10-second render of the built-in song by the installed library is written to
# NATIVE_REFERENCE_OUT for the kits' comparison.
set -uo pipefail
packages=$(realpath "$1")
reference=$2
src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$src/../.." && pwd)
work=$(mktemp -d /tmp/ymmusic-debs.XXXXXX)
version=$(sed -n 's/^#define YMMUSIC_VERSION_STRING "\(.*\)"$/\1/p' "$root/api/ymMusic.h")
names=(audacious-plugin-ymmusic vlc-plugin-ymmusic gstreamer1.0-ymmusic ymmusic-tools libymmusic-dev libymmusic1)
purgeAll() { dpkg --purge "${names[@]}" >/dev/null 2>&1; }
trap 'purgeAll; rm -rf "$work"' EXIT

# shellcheck source=checks.sh
. "$src/checks.sh"

[ "$(id -u)" -eq 0 ] || { echo "checkDebs: needs root for dpkg -i"; exit 2; }
purgeAll
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
lib=usr/lib/$multiarch

# hasPaths DEB PATH...: the package holds every path
hasPaths() {
  local deb=$1; shift
  local listing
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
  local p ok=0
  for p in "$@"; do
    grep -qx "$p" <<<"$listing" || { echo "  $(basename "$deb") lacks $p"; ok=1; }
  done
  return $ok
}
debOf() { ls "$packages/$1"_*.deb 2>/dev/null | head -1; }
check "libymmusic1 layout" hasPaths "$(debOf libymmusic1)" "$lib/libymmusic.so.1" \
  "$lib/libymmusic.so.$version" usr/share/doc/libymmusic1/copyright usr/share/doc/libymmusic1/changelog.gz
check "libymmusic-dev layout" hasPaths "$(debOf libymmusic-dev)" usr/include/ymMusic.h \
  "$lib/libymmusic.a" "$lib/libymmusic.so" "$lib/pkgconfig/ymmusic.pc" \
  "$lib/cmake/ymmusic/ymmusicConfig.cmake" usr/share/doc/libymmusic-dev/copyright
check "ymmusic-tools layout" hasPaths "$(debOf ymmusic-tools)" usr/bin/ymplayer usr/bin/ymtool \
  usr/share/man/man1/ymtool.1.gz usr/share/man/man1/ymplayer.1.gz usr/share/doc/ymmusic-tools/copyright \
  usr/share/mime/packages/ymmusic.xml usr/share/thumbnailers/ymtool.thumbnailer \
  usr/share/applications/ymtool-play.desktop usr/share/bash-completion/completions/ymtool \
  usr/share/fish/vendor_completions.d/ymtool.fish
gstDeb=$(debOf gstreamer1.0-ymmusic)
if [ -n "$gstDeb" ]; then
  check "gstreamer1.0-ymmusic layout" hasPaths "$gstDeb" "$lib/gstreamer-1.0/libgstymmusic.so" \
    usr/share/doc/gstreamer1.0-ymmusic/copyright
fi
audDeb=$(debOf audacious-plugin-ymmusic)
if [ -n "$audDeb" ]; then
  check "audacious-plugin-ymmusic layout" hasPaths "$audDeb" "$lib/audacious/Input/ymmusic.so" \
    usr/share/doc/audacious-plugin-ymmusic/copyright
fi
vlcDeb=$(debOf vlc-plugin-ymmusic)
if [ -n "$vlcDeb" ]; then
  check "vlc-plugin-ymmusic layout" hasPaths "$vlcDeb" "$lib/vlc/plugins/demux/libymmusic_plugin.so" \
    usr/share/doc/vlc-plugin-ymmusic/copyright
fi
soname() { objdump -p "$1" | awk '/SONAME/ {print $2}'; }
dpkg-deb -x "$(debOf libymmusic1)" "$work/lib1"
check "SONAME libymmusic.so.1" test "$(soname "$work/lib1/$lib/libymmusic.so.$version")" = libymmusic.so.1
check "every package carries the licence" bash -c '
  for deb in "$0"/*.deb; do
    name=$(dpkg-deb -f "$deb" Package)
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$name/copyright" | grep -q "Permission is hereby granted" || exit 1
  done' "$packages"
lintianLog="$work/lintian.log"
lintian --tag-display-limit 0 "$packages"/*.deb >"$lintianLog" 2>&1
check "lintian finds no error" bash -c '! grep "^E:" "$0"' "$lintianLog"
grep -E '^[EW]:' "$lintianLog" | sed 's/^/  lintian: /'

snapshot() { find /usr /etc /opt -xdev 2>/dev/null | LC_ALL=C sort; }
snapshot >"$work/before"
check "dpkg -i installs every package" bash -c 'dpkg -i "$0"/*.deb >"$1" 2>&1 || { cat "$1"; exit 1; }' \
  "$packages" "$work/dpkg.log"
for name in libymmusic1 libymmusic-dev ymmusic-tools; do
  echo "  dpkg -L $name:"; dpkg -L "$name" | sed 's/^/    /'
done

# Outside programs against /usr: pkg-config, and the CMake package from a C-only project.
check "pkg-config build against /usr" bash -c \
  'cc -std=c99 -Wall -Werror -o "$0/pkg" "$1/renderSong.c" $(pkg-config --cflags --libs ymmusic)' "$work" "$src"
check "find_package(ymmusic 1.0) against /usr" bash -c \
  'cmake -S "$1/cmakeConsumer" -B "$0/cmake" >/dev/null && cmake --build "$0/cmake" >/dev/null' "$work" "$src"
song="$root/data/embeddedSong.lzh"
check "pkg-config program renders" "$work/pkg" "$song" 10 "$reference"
check "CMake program renders the same" bash -c '"$0/cmake/renderSong" "$1" 10 "$0/cmake.s16" >/dev/null && cmp -s "$0/cmake.s16" "$2"' \
  "$work" "$song" "$reference"

# ymtool from /usr/bin: one second of each golden song, as the golden files were made.
goldenAll() {
  local song ok=0
  for song in "$root"/tests/data/golden/*.ym; do
    /usr/bin/ymtool render --loop -1 --length 1 --format raw -o - "$song" 2>/dev/null >"$work/golden.raw" || { echo "  ymtool failed on $song"; ok=1; continue; }
    cmp -s "$work/golden.raw" "${song%.ym}.s16" || { echo "  $song differs from its golden render"; ok=1; }
  done
  return $ok
}
check "/usr/bin/ymtool renders the golden songs" goldenAll
check "man ymtool opens" bash -c 'MANPAGER=cat MANWIDTH=80 man ymtool 2>/dev/null | grep -q "ymtool"'
check "man ymplayer opens" bash -c 'MANPAGER=cat MANWIDTH=80 man ymplayer 2>/dev/null | grep -q "built-in"'

# The desktop: the installed type of songs (by name, and by content under another name), the
# entry, and a thumbnail drawn by the installed thumbnailer's command.
songTypes() {
  local f ok=0 got
  cp "$root/tests/data/golden/ym2-sweep.ym" "$work/renamed.bin"
  for f in "$root"/tests/data/golden/*.ym "$work/renamed.bin"; do
    got=$(gio info -a standard::content-type "$f" | sed -n 's/^ *standard::content-type: //p')
    [ "$got" = audio/x-ym ] || { echo "  $(basename "$f") is $got"; ok=1; }
  done
  return $ok
}
check "songs are audio/x-ym once installed" songTypes
check "the desktop entry is valid" desktop-file-validate /usr/share/applications/ymtool-play.desktop
thumbnail() {
  local exec
  exec=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/ymtool.thumbnailer)
  exec=${exec//%i/$root/tests/data/golden/ym6-effects.ym}
  exec=${exec//%o/$work/thumbnail.png}
  # shellcheck disable=SC2086 # split into words as a file manager does
  ${exec//%s/128} && [ "$(head -c 4 "$work/thumbnail.png" | od -An -c | tr -d ' ')" = 211PNG ]
}
check "the thumbnailer draws a PNG" thumbnail

# GStreamer's applications find the plugin where Debian's look, with no GST_PLUGIN_PATH.
if [ -n "$gstDeb" ]; then
  check "GStreamer finds ymmusicdec from /usr" env -u GST_PLUGIN_PATH GST_REGISTRY="$work/registry.bin" \
    bash -c 'gst-inspect-1.0 ymmusicdec | grep -q "Codec/Decoder/Audio"'
  check "GStreamer plays a song through the installed plugin" env -u GST_PLUGIN_PATH \
    GST_REGISTRY="$work/registry.bin" timeout 60 gst-launch-1.0 -q filesrc location="$song" ! decodebin ! fakesink
fi

# Audacious finds the plugin where Debian's looks for input plugins, and plays a song with it.
if [ -n "$audDeb" ]; then
  check "Audacious plays a song through the installed plugin" env YM_SOURCE_DIR="$root" \
    YMTOOL=/usr/bin/ymtool YM_LIBRARY="/$lib/libymmusic.so.1" timeout 120 dbus-run-session -- \
    /usr/bin/python3 "$root/tests/audacious/audaciousPluginTest.py" InstalledTest
fi

# VLC finds the module where Debian's looks for demux modules, and plays songs with it.
if [ -n "$vlcDeb" ]; then
  check "VLC plays songs through the installed module" env YM_SOURCE_DIR="$root" \
    YMTOOL=/usr/bin/ymtool YM_LIBRARY="/$lib/libymmusic.so.1" timeout 120 \
    /usr/bin/python3 "$root/tests/vlc/vlcModuleTest.py" InstalledTest
fi

purgeAll
snapshot >"$work/after"
check "a purge leaves nothing behind" diff "$work/before" "$work/after"

finish

#!/bin/bash
# ymtool's desktop files as the desktop meets them once installed: run with the build folder,
# the source folder and one group (mime, entries, thumbnail).
#   mime     every raw song tag (formats/songTags.h) is audio/x-ym by magic under any name, a
#            .ym file by its name packed or not, while .lzh and .lha stay archives
#   entries  the desktop entry is valid and opens audio/x-ym with ymtool play in a terminal
#   thumbnail  the thumbnailer's Exec line, run as a file manager runs it, draws a square PNG
#            of the size asked for, a picture of its own for each song; none for a broken file
set -euo pipefail
build=$1 source=$2 group=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --component tools --prefix "$work/usr" >/dev/null
share=$work/usr/share
fail() { echo "FAIL: $*" >&2; exit 1; }

# The type gio (and so the file managers) gives a file, with the installed description.
typeOf() {
  XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$work/none" \
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
expectType() {
  local got
  got=$(typeOf "$1")
  [ "$got" = "$2" ] || fail "$(basename "$1"): $got, expected $2"
}

case $group in
mime)
  update-mime-database "$share/mime"
  tags=$(sed -n 's/.*tagOf("\(....\)").*/\1/p' "$source/formats/songTags.h")
  [ "$(wc -w <<<"$tags")" = 9 ] || fail "songTags.h: expected nine tags, read: $tags"
  for tag in $tags; do
    for name in "song-$tag.bin" "song-$tag"; do
      printf '%sTuRbInE!\0\0\0\0\0\0\0\0' "$tag" > "$work/$name"
      expectType "$work/$name" audio/x-ym
    done
  done
  for f in "$source"/tests/data/golden/*.ym; do expectType "$f" audio/x-ym; done
  cp "$source/tests/data/lha/jlha-l0-ym3-song.lzh" "$work/packed.ym"
  expectType "$work/packed.ym" audio/x-ym
  cp "$source/tests/data/lha/jlha-l0-ym3-song.lzh" "$work/packed.lha"
  expectType "$source/tests/data/lha/jlha-l0-ym3-song.lzh" application/x-lha
  expectType "$work/packed.lha" application/x-lha
  ;;
entries)
  entry=$share/applications/ymtool-play.desktop
  desktop-file-validate "$entry"
  grep -qx 'MimeType=audio/x-ym;' "$entry" || fail "the entry does not open audio/x-ym"
  grep -qx 'Terminal=true' "$entry" || fail "the entry does not ask for a terminal"
  grep -qx 'Exec=ymtool play %F' "$entry" || fail "the entry does not run ymtool play"
  ;;
thumbnail)
  thumbnailer=$share/thumbnailers/ymtool.thumbnailer
  grep -qx 'MimeType=audio/x-ym;' "$thumbnailer" || fail "the thumbnailer does not draw audio/x-ym"
  exec_line=$(sed -n 's/^Exec=//p' "$thumbnailer")
  # As a file manager runs it: the fields replaced, the words split, the program on the PATH.
  thumbnail() {
    local words=() w
    read -ra words <<<"$exec_line"
    for w in "${!words[@]}"; do
      case ${words[$w]} in %i) words[$w]=$1 ;; %o) words[$w]=$2 ;; %s) words[$w]=$3 ;; esac
    done
    PATH="$work/usr/bin:$PATH" "${words[@]}"
  }
  # Width and height from the PNG's header.
  pngSize() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
  for size in 128 256; do
    for f in ym6-effects ymt2-4v mix-signed; do
      out=$work/thumb-$f-$size.png
      thumbnail "$source/tests/data/golden/$f.ym" "$out" "$size"
      [ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$f: not a PNG"
      [ "$(pngSize "$out")" = "${size}x$size" ] || fail "$f: $(pngSize "$out"), expected ${size}x$size"
    done
    ! cmp -s "$work/thumb-ym6-effects-$size.png" "$work/thumb-ymt2-4v-$size.png" || fail "two songs, one picture"
  done
  thumbnail "$source/tests/data/lha/jlha-l2-lh7-members.lzh" "$work/archive.png" 128
  [ "$(pngSize "$work/archive.png")" = 128x128 ] || fail "an archive of several songs: no thumbnail"
  head -c 40 "$source/tests/data/golden/ym6-effects.ym" > "$work/broken.ym"
  if thumbnail "$work/broken.ym" "$work/broken.png" 128 2>/dev/null; then fail "a broken song drew"; fi
  [ ! -e "$work/broken.png" ] || fail "a broken song left a picture"
  ;;
*)
  fail "unknown group $group"
  ;;
esac
echo "desktop $group: ok"

#!/bin/bash
# ymtool's desktop files as the desktop meets them once installed: run with the build folder,
# the source folder and one group (mime, entries).
#   mime     every raw song tag (formats/songTags.h) is audio/x-ym by magic under any name, a
#            .ym file by its name packed or not, while .lzh and .lha stay archives
#   entries  the desktop entry is valid and opens audio/x-ym with ymtool play in a terminal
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
*)
  fail "unknown group $group"
  ;;
esac
echo "desktop $group: ok"

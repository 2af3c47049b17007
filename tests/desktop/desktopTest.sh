#!/bin/bash
# ymtool's desktop files as the desktop meets them once installed: run with the build folder,
# the source folder and one group (mime, entries, thumbnail, completion).
#   mime     every raw song tag (formats/songTags.h) is audio/x-ym by magic under any name, a
#            .ym file by its name packed or not, while .lzh and .lha stay archives
#   entries  the desktop entry is valid and opens audio/x-ym with ymtool play in a terminal
#   thumbnail  the thumbnailer's Exec line, run as a file manager runs it, draws a square PNG
#            of the size asked for, a picture of its own for each song; none for a broken file
#   completion  bash (and fish, where installed) complete every command and every option that
#            `ymtool CMD --help` lists, the values of an option that takes one of a set, and
#            songs, folders and playlists where a command takes songs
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
completion)
  ymtool=$work/usr/bin/ymtool
  # What bash offers for the words of a command line, the last one being completed.
  offered() {
    bash --norc --noprofile -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _ymtool
      printf "%s\n" "${COMPREPLY[@]}"' - "$share/bash-completion/completions/ymtool" "$@" | sort
  }
  expectOffered() {  # WORD... -- EXPECTED...: EXPECTED are among what the words complete to
    local words=() got
    while [ "$1" != -- ]; do words+=("$1"); shift; done
    shift
    got=$(offered "${words[@]}")
    for w in "$@"; do grep -qxF -- "$w" <<<"$got" || fail "'${words[*]}' does not offer $w (offers: $(echo $got))"; done
  }
  commands=$("$ymtool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
  [ -n "$commands" ] || fail "no commands in ymtool --help"
  expectOffered ymtool '' -- $commands --help --version
  for c in $commands; do
    help=$("$ymtool" "$c" --help)
    options=$(sed -n 's/^  \(-[^ ]*\).*/\1/p' <<<"$help" | tr ',' '\n')
    [ -n "$options" ] || fail "no options in ymtool $c --help"
    expectOffered ymtool "$c" - -- $options
    if command -v fish >/dev/null; then
      got=$(fish --no-config -c "source $share/fish/vendor_completions.d/ymtool.fish; complete -C 'ymtool $c -'" | cut -f1)
      for o in $options; do grep -qxF -- "$o" <<<"$got" || fail "fish: 'ymtool $c -' does not offer $o"; done
    fi
    # An option of a set: its values, as the help lists them.
    while read -r option set; do
      expectOffered ymtool "$c" "${option##*,}" '' -- $(tr ',' ' ' <<<"$set")
    done < <(sed -n 's/^  \(-[^ ]*\) [A-Z]*:{\([^}]*\)}.*/\1 \2/p' <<<"$help")
  done
  mkdir "$work/files" "$work/files/folder"
  touch "$work/files/song.ym" "$work/files/PACK.LZH" "$work/files/old.lha" "$work/files/list.m3u8" "$work/files/notes.txt"
  cd "$work/files"
  got=$(offered ymtool play '')
  [ "$(echo $got)" = "PACK.LZH folder list.m3u8 old.lha song.ym" ] || fail "play offers: $(echo $got)"
  got=$(offered ymtool render song.ym -o '')
  [ "$(echo $got)" = "PACK.LZH folder list.m3u8 notes.txt old.lha song.ym" ] || fail "render -o offers: $(echo $got)"
  [ -z "$(offered ymtool render --loop '')" ] || fail "render --loop offers files"
  ;;
*)
  fail "unknown group $group"
  ;;
esac
echo "desktop $group: ok"

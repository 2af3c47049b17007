#!/usr/bin/env bash
# The Windows kits of build/packages/ as a user gets them:
#   checkKits.sh PACKAGES_DIR NATIVE_REFERENCE WINDOW_LOCK_EXE CHECK_CAPTURE
# For each kit (win32, win64): its file list, the DLL's export table (exactly the interface's functions of
# api/ymmusic.map, plain names) and imports (system DLLs only); a C program cross-built against the DLL through
# the import library and one against the static library, each run under Wine, print the song's
# info and render the built-in song for 10 s exactly as NATIVE_REFERENCE (the native render of
# packaging/tests/renderSong.c); the import library for Microsoft's linker names the
# same functions; each kit's ymtool.exe needs system DLLs only and reads the built-in song. The win32 kit's ymplayer.exe then runs the Wine end-to-end test of the program
# (tests/windows/wineEndToEnd.sh, with WINDOW_LOCK_EXE and CHECK_CAPTURE).
set -uo pipefail
packages=$(realpath "$1")
reference=$(realpath "$2")
windowLockExe=$3
checkCapture=$4
src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$src/../.." && pwd)
version=$(sed -n 's/^#define YMMUSIC_VERSION_STRING "\(.*\)"$/\1/p' "$root/api/ymMusic.h")
work=$(mktemp -d /tmp/ymmusic-kits.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT

# shellcheck source=checks.sh
. "$src/checks.sh"

exports=$(sed -n 's/^ *\(ymMusic[A-Za-z0-9_]*\);$/\1/p' "$root/api/ymmusic.map" | LC_ALL=C sort)
wineboot -i >/dev/null 2>&1

# same LIST_A LIST_B: the two listings are equal, else both are shown
same() { [ "$1" = "$2" ] || { diff <(echo "$1") <(echo "$2") | sed 's/^/  /'; return 1; }; }

for arch in win32 win64; do
  case $arch in
    win32) prefix=i686-w64-mingw32 ;;
    win64) prefix=x86_64-w64-mingw32 ;;
  esac
  zip="$packages/ymmusic-$version-$arch.zip"
  kit="$work/$arch/ymmusic-$version-$arch"
  mkdir -p "$work/$arch"
  check "$arch kit unpacks" unzip -q "$zip" -d "$work/$arch"
  expected="ymmusic-$version-$arch/
ymmusic-$version-$arch/LICENSE.txt
ymmusic-$version-$arch/README.txt
ymmusic-$version-$arch/bin/
ymmusic-$version-$arch/bin/libymmusic.dll
ymmusic-$version-$arch/bin/ymtool.exe
ymmusic-$version-$arch/include/
ymmusic-$version-$arch/include/ymMusic.h
ymmusic-$version-$arch/lib/
ymmusic-$version-$arch/lib/libymmusic.a
ymmusic-$version-$arch/lib/libymmusic.dll.a
ymmusic-$version-$arch/lib/ymmusic.lib"
  [ "$arch" = win32 ] && expected=$(printf '%s\nymmusic-%s-win32/bin/ymplayer.exe' "$expected" "$version" | LC_ALL=C sort)
  check "$arch kit holds exactly its files" same "$expected" "$(unzip -Z1 "$zip" | LC_ALL=C sort)"
  dll="$kit/bin/libymmusic.dll"
  check "$arch DLL exports exactly the interface's functions" same "$exports" \
    "$($prefix-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\[/ && !/Table/ {print $NF}' | LC_ALL=C sort)"
  check "$arch DLL needs system DLLs only" bash -c \
    '! "$0-objdump" -p "$1" | awk "/DLL Name/ {print tolower(\$3)}" | grep -vxE "kernel32.dll|msvcrt.dll|user32.dll|winmm.dll|advapi32.dll"' \
    "$prefix" "$dll"
  check "$arch ymtool.exe needs system DLLs only" bash -c \
    '! "$0-objdump" -p "$1" | awk "/DLL Name/ {print tolower(\$3)}" | grep -vxE "kernel32.dll|msvcrt.dll|shell32.dll|winmm.dll"' \
    "$prefix" "$kit/bin/ymtool.exe"
  check "$arch MSVC import library names the interface's functions" bash -c \
    '[ "$("$0-nm" "$1" 2>/dev/null | grep -c " T _*ymMusic")" -eq "$2" ]' "$prefix" "$kit/lib/ymmusic.lib" \
    "$(echo "$exports" | wc -l)"

  # A C program through the import library, with the DLL beside it; another one static.
  mkdir -p "$work/$arch/dll" "$work/$arch/static"
  check "$arch program links the DLL" "$prefix-gcc-posix" -std=c99 -Wall -Werror -I"$kit/include" \
    -o "$work/$arch/dll/renderSong.exe" "$src/renderSong.c" -L"$kit/lib" -lymmusic
  cp "$dll" "$work/$arch/dll/"
  check "$arch program links the static library" "$prefix-gcc-posix" -std=c99 -Wall -Werror -I"$kit/include" \
    -o "$work/$arch/static/renderSong.exe" "$src/renderSong.c" "$kit/lib/libymmusic.a" \
    -lwinmm -luser32 -static -lstdc++ -lpthread
  check "$arch static program does not need the DLL" bash -c \
    '! "$0-objdump" -p "$1" | grep -qi "DLL Name: libymmusic"' "$prefix" "$work/$arch/static/renderSong.exe"
  cp "$root/data/embeddedSong.lzh" "$work/song.lzh"
  for how in dll static; do
    (cd "$work/$arch/$how" && wine renderSong.exe 'Z:'"${work//\//\\}"'\song.lzh' 10 out.s16 >info.txt 2>&1)
    check "$arch $how program prints the info" grep -q "title: Orchard of Glass" "$work/$arch/$how/info.txt"
    check "$arch $how program renders 10 s bit-exact" cmp "$work/$arch/$how/out.s16" "$reference"
  done
  (cd "$work" && wine "$kit/bin/ymtool.exe" info song.lzh >"$work/$arch/ymtool.txt" 2>&1)
  check "$arch ymtool.exe reads the song" grep -q "Orchard of Glass" "$work/$arch/ymtool.txt"
done
wineserver -k >/dev/null 2>&1

# The program from the kit, run as a user would.
if timeout 600 bash "$root/tests/windows/wineEndToEnd.sh" "$work/win32/ymmusic-$version-win32/bin/ymplayer.exe" \
    "$windowLockExe" "$checkCapture" >"$work/endToEnd.log" 2>&1; then
  echo "PASS win32 kit's ymplayer.exe passes the Wine end-to-end test"; passed=$((passed + 1))
else
  sed 's/^/  /' "$work/endToEnd.log"
  echo "FAIL win32 kit's ymplayer.exe passes the Wine end-to-end test"; failed=$((failed + 1))
fi

finish

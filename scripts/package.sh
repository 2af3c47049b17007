#!/usr/bin/env bash
# Makes what users install, under build/packages/:
#   the Debian packages (libymmusic1, libymmusic-dev, ymmusic-tools and, where the players'
#   development files are installed, gstreamer1.0-ymmusic, audacious-plugin-ymmusic and
#   vlc-plugin-ymmusic), built for /usr with Debian's build flags by CPack;
#   ymmusic-VERSION-win32.zip and ymmusic-VERSION-win64.zip, the Windows kits, cross-built
#   with MinGW-w64.
# Installs what is missing first (as scripts/setup.sh does). scripts/package.sh deb or
# scripts/package.sh kits makes one of the two only.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
what=${1:-all}
bash scripts/setup.sh test
out=build/packages
mkdir -p "$out"
jobs=$(nproc)

# Files in the kits carry the time of the last commit (or SOURCE_DATE_EPOCH), so that the same
# sources give the same zips.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
version=$(sed -n 's/^#define YMMUSIC_VERSION_STRING "\(.*\)"$/\1/p' api/ymMusic.h)

makeDebs() {
  local build=build/deb
  # Debian's hardening and optimisation flags; the build type's -O3 still comes after them.
  local cflags cxxflags ldflags cppflags
  cflags=$(dpkg-buildflags --get CFLAGS)
  cxxflags=$(dpkg-buildflags --get CXXFLAGS)
  cppflags=$(dpkg-buildflags --get CPPFLAGS)
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DYM_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$cflags $cppflags" -DCMAKE_CXX_FLAGS="$cxxflags $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
  cmake --build "$build" -j "$jobs"
  rm -f "$out"/*.deb "$build"/packages/*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  mv "$build"/packages/*.deb "$out/"
  ls "$out"/*.deb
}

# makeKit ARCH PRESET TOOL_PREFIX DLLTOOL_MACHINE
makeKit() {
  local arch=$1 preset=$2 prefix=$3 machine=$4
  local build=build/$preset
  local name=ymmusic-$version-$arch
  local kit=$out/kit/$name
  cmake --preset "$preset" >/dev/null
  local targets=(ymmusic ymmusic_static ymtool)
  [ "$arch" = win32 ] && targets+=(ymplayer)
  cmake --build "$build" --target "${targets[@]}" -j "$jobs"
  rm -rf "$kit" "$out/$name.zip"
  mkdir -p "$kit/bin" "$kit/lib" "$kit/include"
  cp "$build/libymmusic.dll" "$kit/bin/"
  "$prefix-strip" --strip-unneeded "$kit/bin/libymmusic.dll"
  cp "$build/libymmusic.dll.a" "$build/libymmusic.a" "$kit/lib/"
  # The import library for Microsoft's linker, from the same list of exports as the DLL's.
  "$prefix-dlltool" -m "$machine" -d "$build/libymmusic.def" -D libymmusic.dll -l "$kit/lib/ymmusic.lib"
  cp api/ymMusic.h "$kit/include/"
  cp "$build/tools/ymtool.exe" "$kit/bin/"
  "$prefix-strip" --strip-unneeded "$kit/bin/ymtool.exe"
  local binLine="  bin/ymtool.exe         plays, renders to WAV, inspects, packs and unpacks songs"
  if [ "$arch" = win32 ]; then
    cp "$build/app/ymplayer.exe" "$kit/bin/"
    binLine="  bin/ymplayer.exe       the player of the built-in song (32-bit)\n$binLine"
  fi
  sed -e "s/VERSION/$version/; s/ARCH/$arch/" -e "s|^BINLINE$|$binLine|" packaging/kit/README.txt |
    sed 's/$/\r/' > "$kit/README.txt"
  sed 's/$/\r/' LICENSE > "$kit/LICENSE.txt"
  (cd "$out/kit" && TZ=UTC find "$name" -exec touch -d @"$epoch" {} + &&
    find "$name" -print | LC_ALL=C sort | zip -q -X -@ "../$name.zip")
  echo "$out/$name.zip"
}

case "$what" in
  all|deb) makeDebs ;;
esac
case "$what" in
  all|kits)
    makeKit win32 mingw i686-w64-mingw32 i386
    makeKit win64 mingw64 x86_64-w64-mingw32 i386:x86-64
    ;;
esac

#!/usr/bin/env bash
# Installs the build into a fresh folder and builds outside programs against it: through
# pkg-config (shared and static) and through the CMake package. Also checks that the header
# compiles as C99 and as C++, and that the shared library exports the interface functions
# (those of api/ymmusic.map) and nothing else, under a SONAME.
set -euo pipefail
build=$1
src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with space"

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in include/ymMusic.h lib/libymmusic.a lib/libymmusic.so lib/pkgconfig/ymmusic.pc \
         lib/cmake/ymmusic/ymmusicConfig.cmake bin/ymplayer bin/ymtool share/man/man1/ymtool.1; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

# Exports: exactly the interface's functions, the names of api/ymmusic.map (the 19 and the
# additions of later versions).
exports=$(nm -D --defined-only "$prefix/lib/libymmusic.so" | awk '{print $3}' | sort)
expected=$(sed -n 's/^ *\(ymMusic[A-Za-z0-9_]*\);$/\1/p' "$src/../../api/ymmusic.map" | sort)
[ "$(echo "$expected" | grep -c '^ymMusic')" -ge 19 ] || { echo "api/ymmusic.map lists fewer than the 19 functions"; exit 1; }
if [ "$exports" != "$expected" ]; then
  echo "the shared library exports other symbols than the interface:"; diff <(echo "$expected") <(echo "$exports") || true
  exit 1
fi
objdump -p "$prefix/lib/libymmusic.so" | grep -q 'SONAME *libymmusic\.so\.1$' || { echo "no SONAME libymmusic.so.1"; exit 1; }

# The header alone, as C99 and as C++.
cc -std=c99 -pedantic -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" "$src/consumer.c"
printf '#include <ymMusic.h>\nint main() { return ymMusicCreate() ? 0 : 1; }\n' > "$work/header.cpp"
c++ -std=c++11 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" "$work/header.cpp"

# The header's version is the library's and the packages'.
printf '#include <ymMusic.h>\n#include <stdio.h>\nint main(void) { printf("%%d.%%d.%%d %%s\\n", YMMUSIC_VERSION_MAJOR, YMMUSIC_VERSION_MINOR, YMMUSIC_VERSION_PATCH, YMMUSIC_VERSION_STRING); return 0; }\n' > "$work/version.c"
cc -std=c99 -o "$work/version" -I"$prefix/include" "$work/version.c"
read -r dotted text < <("$work/version")
[ "$dotted" = "$text" ] || { echo "version macros disagree: $dotted and $text"; exit 1; }
major=${dotted%%.*}
[ -e "$prefix/lib/libymmusic.so.$major" ] || { echo "no libymmusic.so.$major for header version $dotted"; exit 1; }
grep -q "^Version: $dotted\$" "$prefix/lib/pkgconfig/ymmusic.pc" || { echo "pkg-config version is not $dotted"; exit 1; }

# pkg-config, shared and static. The tree is moved first: the .pc file must follow it.
mv "$prefix" "$work/moved"
prefix="$work/moved"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# The header needs no flags of SDL2's: none leak into a consumer's compile.
cflags=$(pkg-config --cflags ymmusic | sed "s/ *$//")
[ "$cflags" = "-I$prefix/lib/pkgconfig/../../include" ] || { echo "pkg-config --cflags adds more than the include folder: $cflags"; exit 1; }
# shellcheck disable=SC2046
cc -std=c99 -o "$work/consumer-shared" "$src/consumer.c" $(pkg-config --cflags --libs ymmusic)
LD_LIBRARY_PATH="$prefix/lib" "$work/consumer-shared"
# shellcheck disable=SC2046
cc -std=c99 -o "$work/consumer-static" "$src/consumer.c" $(pkg-config --cflags ymmusic) \
  -Wl,-Bstatic -L"$prefix/lib" -lymmusic -Wl,-Bdynamic $(pkg-config --static --libs-only-other --libs-only-l ymmusic | sed 's/-lymmusic//')
"$work/consumer-static"
if ldd "$work/consumer-static" | grep -q libymmusic; then echo "static consumer uses the shared library"; exit 1; fi

# The static library next to a program that has names of its own: only the interface, YmMusic
# and namespace ym are global in it, so nothing clashes.
bash "$src/checkSymbols.sh" "$prefix/lib/libymmusic.a"
# shellcheck disable=SC2046
cc -std=c99 -o "$work/neighbour" "$src/neighbour.c" $(pkg-config --cflags ymmusic) \
  -Wl,-Bstatic -L"$prefix/lib" -lymmusic -Wl,-Bdynamic $(pkg-config --static --libs-only-other --libs-only-l ymmusic | sed 's/-lymmusic//')
"$work/neighbour"

# The CMake package, asked for by version, from a project in C alone: the shared library and
# the static one (which brings the C++ runtime along).
cmake -S "$src/cmakeConsumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
LD_LIBRARY_PATH="$prefix/lib" "$work/cmake-build/consumer"
"$work/cmake-build/consumerStatic"
if ldd "$work/cmake-build/consumerStatic" | grep -q libymmusic; then echo "static CMake consumer uses the shared library"; exit 1; fi
echo "install checks passed"

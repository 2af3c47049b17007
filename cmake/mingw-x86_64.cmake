# Cross build of the engine's libraries for 64-bit Windows (x86-64) with Debian's MinGW-w64
# compilers, for the win64 kit. As for 32-bit x86, the POSIX-thread flavour of the compilers
# and a static runtime (see mingw-i686.cmake).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(YM_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

# Cross build of the Windows program for 32-bit x86 with Debian's MinGW-w64 compilers.
#
# The POSIX-thread flavour of the compilers is named explicitly: the engine uses std::thread
# and std::mutex, which the win32-thread flavour does not provide. Everything the compiler
# brings (libgcc, libstdc++, winpthreads) is linked statically, so the program imports system
# DLLs only and runs from any folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(YM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${YM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${YM_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${YM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

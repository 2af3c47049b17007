# Cross build of the Windows program for 32-bit x86 with Debian's MinGW-w64 compilers.
#
# The POSIX-thread flavour of the compilers is named explicitly: the engine uses std::thread
# and std::mutex, which the win32-thread flavour does not provide. Everything the compiler
# brings (libgcc, libstdc++, winpthreads) is linked statically, so the program imports system
# DLLs only and runs from any folder.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(YM_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

# What both MinGW-w64 toolchain files share: the compilers of YM_MINGW_PREFIX (set by the file
# that includes this one), the target's own root for libraries and headers, and the compiler's
# runtime linked statically.
set(CMAKE_SYSTEM_NAME Windows)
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

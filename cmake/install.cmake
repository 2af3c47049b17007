# Install layout: the header, both libraries, a relocatable pkg-config file and a CMake package.
include(CMakePackageConfigHelpers)

# Components, one per package: "lib" (the shared library), "dev" (header, static library,
# link, pkg-config file, CMake package), "tools" (the programs and their man pages).
install(TARGETS ymmusic ymmusic_static EXPORT ymmusicTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT ymmusicTargets NAMESPACE ymmusic:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ymmusic
  COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ymmusicConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ymmusicConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ymmusic)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ymmusicConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ymmusicConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/ymmusicConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ymmusic COMPONENT dev)

# prefix is derived from the .pc file's own place, so the tree can be installed anywhere.
file(RELATIVE_PATH YM_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
file(RELATIVE_PATH YM_PREFIX_TO_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH YM_PREFIX_TO_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
string(REGEX REPLACE "/$" "" YM_PC_TO_PREFIX "${YM_PC_TO_PREFIX}")
# A static link needs SDL2's library but the header needs none of its flags, so SDL2 is named
# in Libs.private rather than Requires.private (whose cflags pkg-config would add).
# The C++ runtime is the one the static library's interface names (YM_CXX_RUNTIME_LIBS).
set(YM_PC_CXX_RUNTIME "")
foreach(lib ${YM_CXX_RUNTIME_LIBS})
  if(IS_ABSOLUTE "${lib}")
    string(APPEND YM_PC_CXX_RUNTIME " ${lib}")
  else()
    string(APPEND YM_PC_CXX_RUNTIME " -l${lib}")
  endif()
endforeach()
if(WIN32)
  set(YM_PC_LIBS_PRIVATE "-lwinmm -luser32${YM_PC_CXX_RUNTIME}")
else()
  set(YM_PC_LIBS_PRIVATE "-lSDL2${YM_PC_CXX_RUNTIME} -lpthread")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/ymmusic.pc.in ${CMAKE_CURRENT_BINARY_DIR}/ymmusic.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ymmusic.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev)

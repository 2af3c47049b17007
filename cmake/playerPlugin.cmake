# ym_player_plugin_found(PREFIX PLAYER MODULE DEBIAN): whether a player's plugin can be built here.
# Not in a sanitizer build (the players are not instrumented: they could not load an instrumented
# plugin), and only where pkg-config finds MODULE (a module with its version, for instance
# "vlc-plugin>=3.0"), which is then the imported target PkgConfig::PREFIX. Sets PREFIX_FOUND; where
# it is false, says in one line what is missing (the Debian package DEBIAN).
macro(ym_player_plugin_found prefix player module debian)
  set(${prefix}_FOUND FALSE)
  if(YM_SANITIZER_BUILD)
    message(STATUS "${player} plugin not built in a sanitizer build")
  else()
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
    endif()
    if(NOT ${prefix}_FOUND)
      message(STATUS "${player} plugin not built: install ${debian}")
    endif()
  endif()
endmacro()

# Debian packages made by CPack from the install components (cmake/install.cmake):
#   libymmusic1      the shared library (component "lib")
#   libymmusic-dev   header, static library, .so link, pkg-config file, CMake package ("dev")
#   ymmusic-tools    ymplayer, ymtool and their man pages ("tools")
#   gstreamer1.0-ymmusic  the GStreamer plugin ("gst"), where it is built
#   audacious-plugin-ymmusic  the Audacious input plugin ("audacious"), where it is built
#   vlc-plugin-ymmusic  the VLC demux module ("vlc"), where it is built
# scripts/package.sh configures a build for /usr with Debian's build flags and runs CPack.
if(WIN32 OR YM_ENGINE_ONLY)
  return()
endif()

# The components packaged, each with the name of its package.
set(YM_DEB_COMPONENTS lib dev tools)
if(TARGET gstymmusic)
  list(APPEND YM_DEB_COMPONENTS gst)
endif()
if(TARGET audacious_ymmusic)
  list(APPEND YM_DEB_COMPONENTS audacious)
endif()
if(TARGET ymmusic_vlc)
  list(APPEND YM_DEB_COMPONENTS vlc)
endif()
set(YM_DEB_PACKAGE_lib libymmusic1)
set(YM_DEB_PACKAGE_dev libymmusic-dev)
set(YM_DEB_PACKAGE_tools ymmusic-tools)
set(YM_DEB_PACKAGE_gst gstreamer1.0-ymmusic)
set(YM_DEB_PACKAGE_audacious audacious-plugin-ymmusic)
set(YM_DEB_PACKAGE_vlc vlc-plugin-ymmusic)

# Every package carries the licence in its copyright file and the changelog, compressed as
# Debian asks (gzip -9n: no name, no time stamp, so the bytes are reproducible).
set(YM_DEB_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${YM_DEB_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${YM_DEB_CHANGELOG}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(ym_deb_changelog ALL DEPENDS ${YM_DEB_CHANGELOG})
set(YM_DEB_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE YM_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" YM_LICENSE_TEXT "${YM_LICENSE_TEXT}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" YM_LICENSE_TEXT "${YM_LICENSE_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${YM_DEB_COPYRIGHT} @ONLY)
foreach(component IN LISTS YM_DEB_COMPONENTS)
  set(package ${YM_DEB_PACKAGE_${component}})
  install(FILES ${YM_DEB_COPYRIGHT} ${YM_DEB_CHANGELOG}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ymmusic)
set(CPACK_PACKAGE_VENDOR "The ymmusic developers")
set(CPACK_PACKAGE_CONTACT "The ymmusic developers <ymmusic@users.noreply.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${YM_DEB_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The packages' own library is found in the staging tree, not on the system.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
# The library's package asks for ldconfig by a trigger (CPack also writes postinst and postrm
# scripts that call it; see packaging/lintian-notes.md).
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Descriptions: the first line is the synopsis, the rest the long description (CPack wraps
# it; an empty line separates paragraphs).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(YM_DEB_ABOUT "ymmusic emulates the YM2149 programmable sound generator and
plays register-dump songs, digital sample mixes and small sample-tracker
songs, raw or packed in LHA archives, through a flat C interface of 19
functions.")
set(CPACK_DEBIAN_LIB_DESCRIPTION "YM2149 chip-music engine - shared library
${YM_DEB_ABOUT}

This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The CMake package asks for SDL2 (find_dependency) and the static library links it, so the
# development package needs SDL2's.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libymmusic1 (= ${PROJECT_VERSION}), libsdl2-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_DESCRIPTION "YM2149 chip-music engine - development files
${YM_DEB_ABOUT}

This package holds the header, the static library, the pkg-config file
and the CMake package.")

set(CPACK_DEBIAN_TOOLS_DESCRIPTION "YM2149 chip-music player and converter
ymplayer plays its built-in song until its message box is closed. ymtool
plays songs of the YM2149 sound chip with a live view in the terminal,
renders them to sound files, shows what they hold, and packs and unpacks
their LHA archives.

On the desktop, songs get the file type audio/x-ym, a thumbnail (a piano
roll of their first minute) and an entry that opens them with ymtool play;
ymtool's options complete in bash and fish.")

set(CPACK_DEBIAN_GST_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_GST_DESCRIPTION "YM2149 chip-music decoder for GStreamer
A GStreamer plugin with a decoder element and a type finder for songs of the
YM2149 sound chip, so that every GStreamer application can play, seek and show
the tags of these songs.")

set(CPACK_DEBIAN_AUDACIOUS_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_AUDACIOUS_PACKAGE_ENHANCES audacious)
set(CPACK_DEBIAN_AUDACIOUS_DESCRIPTION "YM2149 chip-music input plugin for Audacious
An Audacious input plugin that plays songs of the YM2149 sound chip, raw or in
LHA archives, with seeking and their title, author and comment; the songs of
an archive of several are shown as subtunes.")

set(CPACK_DEBIAN_VLC_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_VLC_PACKAGE_ENHANCES vlc)
set(CPACK_DEBIAN_VLC_DESCRIPTION "YM2149 chip-music demuxer for VLC
A VLC module that plays songs of the YM2149 sound chip, raw or in LHA
archives, with seeking, their length and their title, author and comment;
the songs of an archive of several are shown as titles and play in turn.")

# Man pages are installed compressed, as Debian asks.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compressManPages.cmake)

include(CPack)

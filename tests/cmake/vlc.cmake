# The VLC module from the outside: cvlc transcoding as an unprivileged user, and libvlc for what
# VLC shows (tests/vlc/vlcModuleTest.py); each class of the script is a test of its own.
find_program(YM_CVLC cvlc)
find_program(YM_SETPRIV setpriv)
if(TARGET ymmusic_vlc AND TARGET ymtool AND TARGET ymmusic AND YM_CVLC AND YM_SETPRIV)
  foreach(group Render Seek Error Meta)
    add_test(NAME vlc.${group} COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/../vlc/vlcModuleTest.py ${group}Test)
    set_tests_properties(vlc.${group} PROPERTIES LABELS vlc TIMEOUT 300 ENVIRONMENT
      "YM_SOURCE_DIR=${PROJECT_SOURCE_DIR};YM_VLC_PLUGIN=$<TARGET_FILE:ymmusic_vlc>;YMTOOL=$<TARGET_FILE:ymtool>;YM_LIBRARY=$<TARGET_FILE:ymmusic>")
  endforeach()
endif()

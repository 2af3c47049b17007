# The Audacious plugin from the outside: Audacious headless with its file writer, and audtool
# (tests/audacious/audaciousPluginTest.py), each in a D-Bus session of its own; each class of
# the script is a test of its own.
find_program(YM_DBUS_RUN_SESSION dbus-run-session)
find_program(YM_AUDTOOL audtool)
if(TARGET audacious_ymmusic AND TARGET ymtool AND TARGET ymmusic AND YM_DBUS_RUN_SESSION AND YM_AUDTOOL)
  foreach(group Play Tags Loop Settings)
    add_test(NAME audacious.${group} COMMAND ${YM_DBUS_RUN_SESSION} -- /usr/bin/python3
      ${CMAKE_CURRENT_LIST_DIR}/../audacious/audaciousPluginTest.py ${group}Test)
    set_tests_properties(audacious.${group} PROPERTIES LABELS audacious TIMEOUT 300 ENVIRONMENT
      "YM_SOURCE_DIR=${PROJECT_SOURCE_DIR};YM_AUDACIOUS_PLUGIN=$<TARGET_FILE:audacious_ymmusic>;YMTOOL=$<TARGET_FILE:ymtool>;YM_LIBRARY=$<TARGET_FILE:ymmusic>")
  endforeach()
endif()

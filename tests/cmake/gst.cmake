# The GStreamer plugin from the outside, with GStreamer's own tools and Debian's Python bindings
# (tests/gst/gstPluginTest.py); each class of the script is a test of its own, and each run
# scans the plugins into a registry of its own.
if(TARGET gstymmusic AND TARGET ymtool AND TARGET ymmusic)
  foreach(group Tools Render Seek Error)
    add_test(NAME gst.${group} COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/../gst/gstPluginTest.py ${group}Test)
    set_tests_properties(gst.${group} PROPERTIES LABELS gst TIMEOUT 300 ENVIRONMENT
      "YM_SOURCE_DIR=${PROJECT_SOURCE_DIR};YM_GST_PLUGIN_DIR=$<TARGET_FILE_DIR:gstymmusic>;YMTOOL=$<TARGET_FILE:ymtool>;YM_LIBRARY=$<TARGET_FILE:ymmusic>")
  endforeach()
endif()

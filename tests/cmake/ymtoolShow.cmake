# ymtool show's suite runs the tool as a process, reads its pictures back with cairo and finds
# notes and lines where the tool's own layout puts them.
if(TARGET ymtoolShowTest AND TARGET ymtool)
  target_link_libraries(ymtoolShowTest PRIVATE ymtool_show_layout PkgConfig::CAIRO)
  target_compile_definitions(ymtoolShowTest PRIVATE YMTOOL_PATH="$<TARGET_FILE:ymtool>")
  add_dependencies(ymtoolShowTest ymtool)
endif()

# ymtool show's suite runs the tool as a process (with the fixture of ymtool's suites), reads its
# pictures back with cairo and finds notes and lines where the tool's own layout puts them.
if(TARGET ymtoolShowTest AND TARGET ymtool)
  target_link_libraries(ymtoolShowTest PRIVATE ymtool_show_layout PkgConfig::CAIRO PkgConfig::SNDFILE
    nlohmann_json::nlohmann_json)
  target_compile_definitions(ymtoolShowTest PRIVATE YMTOOL_PATH="$<TARGET_FILE:ymtool>")
  add_dependencies(ymtoolShowTest ymtool)
endif()

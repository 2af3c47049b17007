# ymtool's suite runs the tool as a process and reads what it writes with libsndfile and a JSON
# parser; it needs the tool built first.
if(TARGET ymtoolTest AND TARGET ymtool)
  target_link_libraries(ymtoolTest PRIVATE PkgConfig::SNDFILE nlohmann_json::nlohmann_json)
  target_compile_definitions(ymtoolTest PRIVATE YMTOOL_PATH="$<TARGET_FILE:ymtool>")
  add_dependencies(ymtoolTest ymtool)
endif()

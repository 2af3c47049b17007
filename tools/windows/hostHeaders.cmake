# CLI11 and nlohmann-json for the Windows build: header-only, taken from the build machine's
# packages (libcli11-dev, nlohmann-json3-dev). Their folders are linked into one of the build's
# own, so that the cross compiler sees these headers and none of the machine's others. What is
# missing is listed in YMTOOL_MISSING.
set(YMTOOL_MISSING "")
set(YMTOOL_HOST_HEADERS ${CMAKE_CURRENT_BINARY_DIR}/hostHeaders)
file(MAKE_DIRECTORY ${YMTOOL_HOST_HEADERS})
foreach(entry CLI:libcli11-dev nlohmann:nlohmann-json3-dev)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 folder)
  list(GET entry 1 package)
  if(EXISTS /usr/include/${folder})
    file(CREATE_LINK /usr/include/${folder} ${YMTOOL_HOST_HEADERS}/${folder} SYMBOLIC)
  else()
    list(APPEND YMTOOL_MISSING ${package})
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${YMTOOL_HOST_HEADERS})
find_package(Threads REQUIRED)

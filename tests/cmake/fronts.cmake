# The table of files that every front is asked about (tests/fronts/frontsTable.cpp), for the
# comparison of the fronts (scripts/test.d/75-fronts.sh), which needs the WebAssembly build.
add_executable(frontsTable ${CMAKE_CURRENT_LIST_DIR}/../fronts/frontsTable.cpp)
target_link_libraries(frontsTable PRIVATE ymmusic_internal ymmusic_songs)

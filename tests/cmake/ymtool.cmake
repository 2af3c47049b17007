# ymtool's suites (ymtool*Test.cpp, show's among them) run the tool as a process and read what it writes with
# libsndfile and a JSON parser; they need the tool built first.
foreach(suite ymtoolTest ymtoolCollectionTest ymtoolArchiveTest ymtoolOutputTest ymtoolShowTest
              ymtoolVoicesTest)
  if(TARGET ${suite} AND TARGET ymtool)
    target_link_libraries(${suite} PRIVATE PkgConfig::SNDFILE nlohmann_json::nlohmann_json)
    target_compile_definitions(${suite} PRIVATE YMTOOL_PATH="$<TARGET_FILE:ymtool>")
    add_dependencies(${suite} ymtool)
    if(TARGET ymtool_man)
      add_dependencies(${suite} ymtool_man)
    endif()
  endif()
  # GCC 12 warns inside <regex> about its own std::function temporaries when the sanitizers are
  # on (a known false positive in the library header, not in our code).
  if(TARGET ${suite} AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${suite} PRIVATE -Wno-maybe-uninitialized)
  endif()
endforeach()

# A stand-in for a libsndfile built without MPEG, preloaded into ymtool by the output suite.
if(TARGET ymtoolOutputTest AND TARGET ymtool)
  add_library(sndfile_without_mpeg MODULE ${CMAKE_CURRENT_SOURCE_DIR}/shims/sndfileWithoutMpeg.cpp)
  target_link_libraries(sndfile_without_mpeg PRIVATE PkgConfig::SNDFILE ${CMAKE_DL_LIBS})
  target_compile_definitions(ymtoolOutputTest PRIVATE
    SNDFILE_WITHOUT_MPEG="$<TARGET_FILE:sndfile_without_mpeg>")
  add_dependencies(ymtoolOutputTest sndfile_without_mpeg)
endif()

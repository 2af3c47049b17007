# The README and the files that repeat the header's facts agree with the sources.

# The README's "Load messages" table lists every message a load can give.
add_test(NAME readmeLoadMessages
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/checkLoadMessages.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(readmeLoadMessages PROPERTIES SKIP_RETURN_CODE 77 LABELS docs)

# Every version written beside the header's is the header's.
add_test(NAME versionsAgree
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/checkVersions.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(versionsAgree PROPERTIES LABELS docs)

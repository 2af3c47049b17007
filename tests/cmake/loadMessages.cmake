# The README's "Load messages" table lists every message a load can give.
add_test(NAME readmeLoadMessages
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/docs/checkLoadMessages.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(readmeLoadMessages PROPERTIES SKIP_RETURN_CODE 77 LABELS docs)

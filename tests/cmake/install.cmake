# The installed tree, seen from outside programs. Outside programs are built without the
# sanitizer runtimes, so the check runs in plain builds only.
if(NOT YM_SANITIZER_BUILD)
  add_test(NAME install.outsidePrograms
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../install/checkInstall.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(install.outsidePrograms PROPERTIES LABELS install TIMEOUT 300)
endif()

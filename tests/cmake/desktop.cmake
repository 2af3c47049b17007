# ymtool's desktop files once installed (tests/desktop/desktopTest.sh), one test per group.
if(TARGET ymtool)
  foreach(group mime entries thumbnail completion)
    add_test(NAME desktop.${group}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../desktop/desktopTest.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${group})
    set_tests_properties(desktop.${group} PROPERTIES LABELS desktop TIMEOUT 120)
  endforeach()
endif()

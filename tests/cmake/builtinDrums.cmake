# The committed built-in drums are exactly what their generator makes.
add_test(NAME builtinDrumsMatchTheirGenerator
  COMMAND makeBuiltinDrums --check ${PROJECT_SOURCE_DIR}/data/builtinDrums.cpp)
set_tests_properties(builtinDrumsMatchTheirGenerator PROPERTIES LABELS unit)

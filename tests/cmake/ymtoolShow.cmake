# ymtool show's suite, set up with ymtool's other suites (ymtool.cmake), also reads its pictures
# back with cairo and finds notes and lines where the tool's own layout puts them.
if(TARGET ymtoolShowTest AND TARGET ymtool)
  target_link_libraries(ymtoolShowTest PRIVATE ymtool_show_layout PkgConfig::CAIRO)
endif()

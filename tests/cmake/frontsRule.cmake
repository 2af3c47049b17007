# The fronts' rule, as the build holds it: with the include path a front gets from the song
# layer and the engine libraries it links (ymmusic_songs, ymmusic_core, ymmusic_static,
# ym_embedded_song), the interface, the layer's headers and the built-in song compile, and an
# engine folder's header is not found.
set(YM_FRONT_INCLUDE_FLAGS
  "-I$<JOIN:$<TARGET_PROPERTY:ymmusic_songs,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>"
  "-I$<JOIN:$<TARGET_PROPERTY:ymmusic_core,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>"
  "-I$<JOIN:$<TARGET_PROPERTY:ymmusic_static,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>"
  "-I$<JOIN:$<TARGET_PROPERTY:ym_embedded_song,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>")
foreach(header api/ymMusic.h ymMusic.h songs/songFile.h songs/songFiles.h songs/songFacts.h
               songs/songPlayback.h songs/songText.h songs/lhaArchive.h songs/sha256.h data/embeddedSong.h
               formats/loader.h music/Song.h chip/YmChip.h lh5/lhaHeader.h ymTypes.h)
  string(MAKE_C_IDENTIFIER ${header} name)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/frontsRule/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  add_test(NAME frontsRule.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only ${YM_FRONT_INCLUDE_FLAGS} ${source}
    COMMAND_EXPAND_LISTS)
  set_tests_properties(frontsRule.${name} PROPERTIES LABELS unit)
  if(header MATCHES "^(formats|music|chip|lh5)/" OR header STREQUAL "ymTypes.h")
    set_tests_properties(frontsRule.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${header}(: No such file|' file not found)")
  endif()
endforeach()

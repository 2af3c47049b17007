# The sound server and the player program.

# The server suite defines the wave-output functions itself (a scripted device) and wraps malloc,
# calloc and free to make an allocation fail; it plays the built-in song.
if(TARGET soundServerTest)
  target_link_libraries(soundServerTest PRIVATE ym_embedded_song)
  target_link_options(soundServerTest PRIVATE "LINKER:--wrap=malloc,--wrap=calloc,--wrap=free")
endif()

if(TARGET soundThreadsTest)
  target_link_libraries(soundThreadsTest PRIVATE ym_embedded_song)
endif()

if(TARGET embeddedSongTest)
  target_link_libraries(embeddedSongTest PRIVATE ym_embedded_song ym_embedded_song_composer)
endif()

# ymplayer end to end: under Xvfb with SDL's disk audio driver, without an audio device, and
# without a display. The box test compares the captured stream with the song; it runs alone so
# that a loaded machine does not starve the real-time stream.
add_executable(checkCapturedStream ${CMAKE_CURRENT_LIST_DIR}/../player/checkCapturedStream.cpp)
target_link_libraries(checkCapturedStream PRIVATE ymmusic_internal ym_embedded_song)
set(YM_END_TO_END ${CMAKE_CURRENT_LIST_DIR}/../player/endToEnd.sh)
add_test(NAME player.box
  COMMAND bash ${YM_END_TO_END} box $<TARGET_FILE:ymplayer> $<TARGET_FILE:checkCapturedStream>)
add_test(NAME player.noDevice COMMAND bash ${YM_END_TO_END} noDevice $<TARGET_FILE:ymplayer>)
add_test(NAME player.console COMMAND bash ${YM_END_TO_END} console $<TARGET_FILE:ymplayer>)
add_test(NAME player.unreachableDisplay COMMAND bash ${YM_END_TO_END} unreachableDisplay $<TARGET_FILE:ymplayer>)
add_test(NAME player.signals COMMAND bash ${YM_END_TO_END} signals $<TARGET_FILE:ymplayer>)
set_tests_properties(player.box player.noDevice player.console player.unreachableDisplay player.signals
  PROPERTIES LABELS player TIMEOUT 120)
set_tests_properties(player.box PROPERTIES RUN_SERIAL TRUE)
if(YM_SANITIZER_BUILD)
  # SDL tries its X11 box in a forked child of the multithreaded player, and the sanitizers'
  # allocators are not fork-safe: the child can hang on a lock another thread held. The release
  # run covers these tests.
  set_tests_properties(player.box player.unreachableDisplay player.signals PROPERTIES DISABLED TRUE)
endif()

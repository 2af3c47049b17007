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

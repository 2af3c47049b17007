# The voices suite plays the built-in song.
target_link_libraries(voicesTest PRIVATE ym_embedded_song)

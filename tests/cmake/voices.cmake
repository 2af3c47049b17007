# The voices suite plays the built-in song.
target_link_libraries(voicesTest PRIVATE ym_embedded_song)

# The voices and stereo script, native: the reference of the Windows build's run under Wine
# (scripts/test.d/60-windows.sh) and of the WebAssembly one.
add_executable(voicesScript ${CMAKE_CURRENT_LIST_DIR}/../voices/voicesScript.c)
target_link_libraries(voicesScript PRIVATE ymmusic_static)

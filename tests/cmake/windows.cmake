# The Windows program's pieces that run on any system.
if(NOT WIN32)
  # The window lock is part of the library on Windows only; its logic is tested everywhere.
  target_sources(windowLockTest PRIVATE ${PROJECT_SOURCE_DIR}/platform/windowLock.cpp)
endif()

# The Wine end-to-end test's reference: the built-in song as the engine renders it natively,
# compared with what the Windows program played.
add_executable(checkCapture ${CMAKE_CURRENT_LIST_DIR}/../windows/checkCapture.cpp)
target_link_libraries(checkCapture PRIVATE ymmusic_static ym_embedded_song)
target_include_directories(checkCapture PRIVATE ${PROJECT_SOURCE_DIR})

# The Windows program's pieces that run on any system.
if(NOT WIN32)
  # The window lock is part of the library on Windows only; its logic is tested everywhere.
  target_sources(windowLockTest PRIVATE ${PROJECT_SOURCE_DIR}/platform/windowLock.cpp)
endif()

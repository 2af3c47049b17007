// The heap the window lock's records come from on Windows.
//
// The program's start-up creates the runtime's private heap and hands it over here before the
// message box can be shown; its clean-up hands over null before destroying the heap. Without a
// heap of its own the lock takes its records from the process heap.
#ifndef YM_PLATFORM_WIN32_HEAP_H
#define YM_PLATFORM_WIN32_HEAP_H

#include <windows.h>

namespace ym {

void setWindowRecordHeap(HANDLE heap);

} // namespace ym

#endif

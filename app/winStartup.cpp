// The program's entry point on Windows, with the runtime's start-up and clean-up around the
// main flow.
//
// Start-up records the instance handle, creates the runtime's private heap (the message box's
// window records come from it) and its text heap with one small block, initialises the common
// controls the manifest asks for and COM on this thread. Clean-up releases the heaps and ends
// the process with exit code 0, whatever happened in between; the common controls and COM are
// left to the end of the process.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app/mainFlow.h"
#include "platform/win32Heap.h"

namespace {

// Both heaps start at one page and may grow without limit.
constexpr SIZE_T runtimeHeapInitialBytes = 4096;
// The text heap's block: the runtime's text storage, which this program never uses.
constexpr SIZE_T textBlockBytes = 16;

// Tabs, hot keys, date pickers, extended combo boxes and internet address fields.
constexpr DWORD commonControlClasses = ICC_TAB_CLASSES | ICC_HOTKEY_CLASS | ICC_DATE_CLASSES |
                                       ICC_USEREX_CLASSES | ICC_INTERNET_CLASSES;
static_assert(commonControlClasses == 0xB48, "the classes the program has always asked for");

HINSTANCE instanceHandle = nullptr; // kept for the life of the process, not used further
HANDLE privateHeap = nullptr;
HANDLE textHeap = nullptr;
void* textBlock = nullptr;

void startRuntime()
{
    instanceHandle = GetModuleHandleW(nullptr);
    privateHeap = HeapCreate(0, runtimeHeapInitialBytes, 0);
    textHeap = HeapCreate(0, runtimeHeapInitialBytes, 0);
    if (textHeap)
        textBlock = HeapAlloc(textHeap, 0, textBlockBytes);
    ym::setWindowRecordHeap(privateHeap);

    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof controls;
    controls.dwICC = commonControlClasses;
    InitCommonControlsEx(&controls);
    CoInitialize(nullptr);
}

[[noreturn]] void endRuntime()
{
    if (textBlock)
        HeapFree(textHeap, 0, textBlock);
    if (textHeap)
        HeapDestroy(textHeap);
    ym::setWindowRecordHeap(nullptr);
    if (privateHeap)
        HeapDestroy(privateHeap);
    ExitProcess(0);
}

} // namespace

static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "the structure InitCommonControlsEx expects");

// The command line and the show state are not used: the program takes no arguments, and its
// only window is the message box.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    startRuntime();
    playEmbeddedSong();
    endRuntime();
}

// showMessageBox on Windows: MessageBoxW behind the window lock, on the system's own window
// functions.
#include <windows.h>

#include "platform/messageBox.h"
#include "platform/win32Heap.h"
#include "platform/windowLock.h"

namespace ym {

// The char16_t texts reach MessageBoxW through a reinterpret_cast, so a wchar_t of another size
// would make it misread them.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");
static_assert(WS_EX_TOPMOST == windowExStyleTopmost, "the lock tests the system's topmost bit");

namespace {

// Read anew for each allocation and each release, so it may change only while no record is held:
// HeapFree needs the heap the block came from.
HANDLE recordHeap = nullptr;

class Win32WindowSystem final : public WindowSystem {
public:
    void enumWindows(WindowVisitor visit, void* context) override
    {
        Enumeration enumeration{visit, context};
        // EnumWindows returns only after its last callback, so the LPARAM can carry the address of
        // a local.
        EnumWindows(&Win32WindowSystem::enumerate, reinterpret_cast<LPARAM>(&enumeration));
    }
    ymu32 getWindowThreadProcessId(WindowHandle window, ymu32* processId) override
    {
        // Stays 0 when the window no longer exists. The thread returned is then 0 as well, which
        // matches no running thread, so the lock passes the window over.
        DWORD process = 0;
        DWORD thread = GetWindowThreadProcessId(static_cast<HWND>(window), &process);
        *processId = process;
        return thread;
    }
    ymu32 getCurrentThreadId() override { return GetCurrentThreadId(); }
    ymu32 getCurrentProcessId() override { return GetCurrentProcessId(); }
    bool isWindowVisible(WindowHandle window) override
    {
        // A BOOL is true for any nonzero value, hence the test against FALSE rather than TRUE.
        return IsWindowVisible(static_cast<HWND>(window)) != FALSE;
    }
    bool isWindowEnabled(WindowHandle window) override
    {
        return IsWindowEnabled(static_cast<HWND>(window)) != FALSE;
    }
    void enableWindow(WindowHandle window, bool enable) override
    {
        EnableWindow(static_cast<HWND>(window), enable ? TRUE : FALSE);
    }
    ymu32 getWindowExStyle(WindowHandle window) override
    {
        return static_cast<ymu32>(GetWindowLongA(static_cast<HWND>(window), GWL_EXSTYLE));
    }
    WindowHandle getForegroundWindow() override { return GetForegroundWindow(); }
    void setWindowTopmost(WindowHandle window, bool topmost) override
    {
        // The two flags make Windows ignore the zero position and size, so the window stays where
        // it is and keeps its extent.
        SetWindowPos(static_cast<HWND>(window), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0,
                     0, SWP_NOMOVE | SWP_NOSIZE);
    }
    int messageBox(WindowHandle owner, const char16_t* text, const char16_t* title,
                   unsigned flags) override
    {
        // MessageBoxW takes the text before the title, the reverse of showMessageBox.
        return MessageBoxW(static_cast<HWND>(owner), reinterpret_cast<LPCWSTR>(text),
                           reinterpret_cast<LPCWSTR>(title), flags);
    }
    void* allocateZeroed(std::size_t bytes) override
    {
        return HeapAlloc(heap(), HEAP_ZERO_MEMORY, bytes);
    }
    void release(void* block) override { HeapFree(heap(), 0, block); }

private:
    struct Enumeration {
        WindowVisitor visit;
        void* context;
    };
    static BOOL CALLBACK enumerate(HWND window, LPARAM parameter)
    {
        const Enumeration* enumeration = reinterpret_cast<const Enumeration*>(parameter);
        return enumeration->visit(window, enumeration->context) ? TRUE : FALSE;
    }
    static HANDLE heap() { return recordHeap ? recordHeap : GetProcessHeap(); }
};

WindowLock& processWindowLock()
{
    static Win32WindowSystem system;
    // Must follow system: function statics are destroyed in reverse order, so the lock goes first
    // and its destructor can still release records through system.
    static WindowLock lock(system);
    return lock;
}

} // namespace

void setWindowRecordHeap(HANDLE heap)
{
    recordHeap = heap;
}

int showMessageBox(const char16_t* title, const char16_t* text, unsigned flags)
{
    return processWindowLock().showModal(title, text, flags);
}

} // namespace ym

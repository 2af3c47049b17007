// The window lock around the program's modal message box.
//
// While the box is open, the calling thread's other visible windows must not take input: each
// one that is enabled and not in the foreground is disabled, and topmost windows give up their
// topmost place so that the box can come to the front. Closing the box undoes exactly what was
// done. Every window touched is kept in a record, allocated zero-filled from the runtime's
// private heap; the records of all threads form one doubly linked list, newest first, and each
// thread only ever locks and unlocks its own.
//
// The logic here knows the window system only through WindowSystem, a handful of calls that
// map one to one onto the Windows functions (platform/win32MessageBox.cpp), so that it
// builds and is tested on any system against a fake.
#ifndef YM_PLATFORM_WINDOW_LOCK_H
#define YM_PLATFORM_WINDOW_LOCK_H

#include <cstddef>
#include <mutex>

#include "ymTypes.h"

namespace ym {

// A top-level window (HWND); null is no window.
typedef void* WindowHandle;

// The window functions the lock uses, each named after the Windows function it stands for.
class WindowSystem {
public:
    // Called once per top-level window; returning false ends the enumeration.
    typedef bool (*WindowVisitor)(WindowHandle window, void* context);

    virtual ~WindowSystem() = default;

    virtual void enumWindows(WindowVisitor visit, void* context) = 0;
    // GetWindowThreadProcessId: the thread that made the window; its process into *processId.
    virtual ymu32 getWindowThreadProcessId(WindowHandle window, ymu32* processId) = 0;
    virtual ymu32 getCurrentThreadId() = 0;
    virtual ymu32 getCurrentProcessId() = 0;
    virtual bool isWindowVisible(WindowHandle window) = 0;
    virtual bool isWindowEnabled(WindowHandle window) = 0;
    virtual void enableWindow(WindowHandle window, bool enable) = 0;
    // GetWindowLongA(window, GWL_EXSTYLE): the extended style bits.
    virtual ymu32 getWindowExStyle(WindowHandle window) = 0;
    virtual WindowHandle getForegroundWindow() = 0;
    // SetWindowPos(window, HWND_TOPMOST or HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE).
    virtual void setWindowTopmost(WindowHandle window, bool topmost) = 0;
    // MessageBoxW: blocks until the box is closed and returns which button closed it.
    virtual int messageBox(WindowHandle owner, const char16_t* text, const char16_t* title,
                           unsigned flags) = 0;
    // The runtime's private heap: HeapAlloc with HEAP_ZERO_MEMORY (null when memory is short)
    // and HeapFree.
    virtual void* allocateZeroed(std::size_t bytes) = 0;
    virtual void release(void* block) = 0;
};

// WS_EX_TOPMOST in a window's extended style.
constexpr ymu32 windowExStyleTopmost = 0x00000008u;

// One window changed by a lock.
struct WindowRecord {
    WindowRecord* previous; // towards the head (newer records)
    WindowRecord* next;     // towards older records
    ymu32 threadId;         // the thread whose lock made the record
    WindowHandle window;
    bool wasTopmost;
    bool disabledHere; // EnableWindow(FALSE) was called by the lock
};

class WindowLock {
public:
    explicit WindowLock(WindowSystem& system) : system(system) {}
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;
    // Unlocking is the owner's duty; records still held are only returned to the heap.
    ~WindowLock();

    // Records the calling thread's visible windows, disables those that are enabled and not
    // in the foreground, and takes every recorded topmost window of this thread off the top.
    void lockThreadWindows();

    // The foreground window when it belongs to this process, else null: the box's owner.
    WindowHandle chooseOwner();

    // Undoes the calling thread's records in list order (re-enable, topmost again) and drops
    // them. Records of other threads stay.
    void unlockThreadWindows();

    // The whole box: lock, owner, MessageBoxW, unlock; returns MessageBoxW's result.
    int showModal(const char16_t* title, const char16_t* text, unsigned flags);

    // The newest record, for inspection; the list is only safe to walk while no lock changes.
    const WindowRecord* newestRecord() const { return head; }

private:
    static bool visitWindow(WindowHandle window, void* context);
    void recordWindow(WindowHandle window, ymu32 threadId, WindowHandle foreground);
    void unlink(WindowRecord* record);

    WindowSystem& system;
    // The list is shared by every thread that shows a box. Recursive: EnableWindow and
    // SetWindowPos run the thread's own window procedures, which may show a box in turn.
    std::recursive_mutex listMutex;
    WindowRecord* head = nullptr;
};

} // namespace ym

#endif

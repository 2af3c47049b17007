// windowLockWine: showMessageBox on the real window functions, run under Wine.
//
// The main thread makes three windows of its own (a topmost one, a plain one, a hidden one)
// and another thread makes a topmost window of its own; then the main thread shows the box.
// A watcher thread finds the box, records what every window looks like while it is open and
// closes it with its OK button. Expected while the box is open: our visible windows disabled
// unless in the foreground, our topmost window no longer topmost, the hidden window and the
// other thread's window untouched, one record per visible window taken from the private
// heap, and the box owned by our foreground window. Expected once it has
// closed: everything as before and no record left.
//
// Prints one line per check and a closing count; exit code 0 when every check passed.
#include <windows.h>

#include <cstdio>

#include "platform/messageBox.h"
#include "platform/win32Heap.h"

using namespace ym;

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what);
    ok ? ++passed : ++failed;
}

struct WindowState {
    bool enabled;
    bool topmost;
};

WindowState stateOf(HWND window)
{
    return {IsWindowEnabled(window) != FALSE,
            (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0};
}

LRESULT CALLBACK plainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeWindow(const char* title, DWORD exStyle, bool visible)
{
    HWND window = CreateWindowExA(exStyle, "ymWindowLockTest", title, WS_OVERLAPPEDWINDOW, 10, 10,
                                  200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window && visible)
        ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

// Live blocks of a heap: the window records it holds.
int busyBlocks(HANDLE heap)
{
    int count = 0;
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heap);
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            ++count;
    HeapUnlock(heap);
    return count;
}

struct Scene {
    HWND topmost, plain, hidden, otherThreads;
    HWND foreground; // at the time the box was shown
    DWORD mainThread;
    HANDLE heap;
    // Seen while the box was open.
    bool boxFound;
    HWND boxOwner;
    WindowState topmostSeen, plainSeen, hiddenSeen, otherSeen;
    int recordsSeen;
};

BOOL CALLBACK findBox(HWND window, LPARAM parameter)
{
    char className[16];
    if (GetClassNameA(window, className, sizeof className) && lstrcmpA(className, "#32770") == 0 &&
        IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(parameter) = window;
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI watchBox(void* parameter)
{
    Scene& scene = *static_cast<Scene*>(parameter);
    HWND box = nullptr;
    for (int i = 0; i < 300 && !box; ++i) {
        EnumThreadWindows(scene.mainThread, findBox, reinterpret_cast<LPARAM>(&box));
        if (!box)
            Sleep(50);
    }
    scene.boxFound = box != nullptr;
    if (!box)
        return 0;
    Sleep(200); // the lock is complete before the box shows; give its painting a moment
    scene.boxOwner = GetWindow(box, GW_OWNER);
    scene.topmostSeen = stateOf(scene.topmost);
    scene.plainSeen = stateOf(scene.plain);
    scene.hiddenSeen = stateOf(scene.hidden);
    scene.otherSeen = stateOf(scene.otherThreads);
    scene.recordsSeen = busyBlocks(scene.heap);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

struct OtherThread {
    HWND window;
    HANDLE ready;
};

DWORD WINAPI runOtherThread(void* parameter)
{
    OtherThread& other = *static_cast<OtherThread*>(parameter);
    other.window = makeWindow("other thread", WS_EX_TOPMOST, true);
    SetEvent(other.ready);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    DestroyWindow(other.window);
    return 0;
}

} // namespace

int main()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = plainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ymWindowLockTest";
    RegisterClassA(&windowClass);

    Scene scene{};
    scene.mainThread = GetCurrentThreadId();
    scene.heap = HeapCreate(0, 4096, 0);
    setWindowRecordHeap(scene.heap);

    OtherThread other{nullptr, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    DWORD otherId = 0;
    HANDLE otherThread = CreateThread(nullptr, 0, runOtherThread, &other, 0, &otherId);
    WaitForSingleObject(other.ready, 10000);
    scene.otherThreads = other.window;

    scene.topmost = makeWindow("topmost", WS_EX_TOPMOST, true);
    scene.plain = makeWindow("plain", 0, true);
    scene.hidden = makeWindow("hidden", WS_EX_TOPMOST, false);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    check(scene.topmost && scene.plain && scene.hidden && scene.otherThreads &&
              stateOf(scene.topmost).topmost && stateOf(scene.otherThreads).topmost,
          "the windows of the scene exist, two of them topmost");
    // The plain window comes to the foreground: it stays enabled and owns the box.
    SetForegroundWindow(scene.plain);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    scene.foreground = GetForegroundWindow();
    check(scene.foreground == scene.plain, "one of our windows is in the foreground");

    HANDLE watcher = CreateThread(nullptr, 0, watchBox, &scene, 0, nullptr);
    const int result = showMessageBox(u"Information", u"play YM", MB_OK);
    WaitForSingleObject(watcher, 30000);

    check(scene.boxFound, "the box appears and its OK button closes it");
    check(result == IDOK, "showMessageBox returns the button that closed the box");
    // Taking a window off the top (SetWindowPos without SWP_NOACTIVATE) may activate it, so the
    // foreground window when the owner is chosen is one of our two visible windows.
    check(scene.boxOwner && (scene.boxOwner == scene.plain || scene.boxOwner == scene.topmost),
          "the box is owned by our foreground window");
    check(!scene.topmostSeen.enabled && scene.plainSeen.enabled,
          "while the box is open our visible windows are disabled, the foreground one excepted");
    check(!scene.topmostSeen.topmost, "while the box is open our topmost window is not topmost");
    check(scene.hiddenSeen.enabled && scene.hiddenSeen.topmost, "a hidden window is left alone");
    check(scene.otherSeen.enabled && scene.otherSeen.topmost,
          "another thread's window is left alone");
    check(scene.recordsSeen == 2, "one record per visible window, from the private heap");

    const WindowState topmostAfter = stateOf(scene.topmost);
    const WindowState plainAfter = stateOf(scene.plain);
    check(topmostAfter.enabled && plainAfter.enabled, "closing the box re-enables our windows");
    check(topmostAfter.topmost && !plainAfter.topmost, "closing the box restores topmost");
    check(busyBlocks(scene.heap) == 0, "every record goes back to the private heap");

    PostThreadMessageA(otherId, WM_QUIT, 0, 0);
    WaitForSingleObject(otherThread, 10000);
    setWindowRecordHeap(nullptr);
    HeapDestroy(scene.heap);
    std::printf("window lock under Wine: %d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

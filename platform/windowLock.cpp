/*
 * Keeps the calling thread's windows out of the way of a modal box and restores them afterwards.
 * showModal drives it: lockThreadWindows enumerates the top-level windows, recordWindow notes each
 * eligible one and disables it where needed, and a second pass over the list lowers the topmost
 * ones. Once the box has closed, unlockThreadWindows walks the list and reverses what each record
 * says was done. The list under head is shared between threads, so both functions hold listMutex
 * and pick out their records by thread id.
 */
#include "platform/windowLock.h"

namespace ym {

namespace {

// What one enumeration of the top-level windows needs to know.
struct LockVisit {
    WindowLock* lock;
    ymu32 threadId;
    WindowHandle foreground;
};

} // namespace

WindowLock::~WindowLock()
{
    while (head) {
        WindowRecord* record = head;
        // Comes before the release because it reads the record's links; it also moves head on,
        // which ends the loop.
        unlink(record);
        system.release(record);
    }
}

bool WindowLock::visitWindow(WindowHandle window, void* context)
{
    const LockVisit* visit = static_cast<const LockVisit*>(context);
    visit->lock->recordWindow(window, visit->threadId, visit->foreground);
    return true;
}

void WindowLock::recordWindow(WindowHandle window, ymu32 threadId, WindowHandle foreground)
{
    ymu32 processId = 0;
    if (system.getWindowThreadProcessId(window, &processId) != threadId)
        return;
    if (!system.isWindowVisible(window))
        return;
    // A window that cannot be recorded is left as it is: disabling it would leave it disabled
    // for good, since nothing would re-enable it.
    WindowRecord* record = static_cast<WindowRecord*>(system.allocateZeroed(sizeof(WindowRecord)));
    if (!record)
        return;
    record->threadId = threadId;
    record->window = window;
    record->wasTopmost = (system.getWindowExStyle(window) & windowExStyleTopmost) != 0;
    // A window the program had already disabled gets no disabledHere mark, so it stays disabled
    // after the box closes.
    if (window != foreground && system.isWindowEnabled(window)) {
        system.enableWindow(window, false);
        record->disabledHere = true;
    }
    // The record's own previous is already null from the zero-filled allocation, as the head of
    // the list requires.
    record->next = head;
    if (head)
        head->previous = record;
    head = record;
}

void WindowLock::unlink(WindowRecord* record)
{
    if (record->previous)
        record->previous->next = record->next;
    else
        head = record->next;
    if (record->next)
        record->next->previous = record->previous;
    record->previous = nullptr;
    record->next = nullptr;
}

void WindowLock::lockThreadWindows()
{
    std::lock_guard<std::recursive_mutex> guard(listMutex);
    LockVisit visit{this, system.getCurrentThreadId(), system.getForegroundWindow()};
    system.enumWindows(&WindowLock::visitWindow, &visit);
    for (WindowRecord* record = head; record; record = record->next) {
        if (record->threadId == visit.threadId && record->wasTopmost)
            system.setWindowTopmost(record->window, false);
    }
}

WindowHandle WindowLock::chooseOwner()
{
    WindowHandle foreground = system.getForegroundWindow();
    if (!foreground)
        return nullptr;
    ymu32 processId = 0;
    system.getWindowThreadProcessId(foreground, &processId);
    // Compares processes, not threads, so a foreground window made by another thread of this
    // program can own the box.
    return processId == system.getCurrentProcessId() ? foreground : nullptr;
}

void WindowLock::unlockThreadWindows()
{
    std::lock_guard<std::recursive_mutex> guard(listMutex);
    const ymu32 threadId = system.getCurrentThreadId();
    WindowRecord* record = head;
    while (record) {
        // Saved first, because unlink clears record->next and release gives the memory back.
        WindowRecord* following = record->next;
        if (record->threadId == threadId) {
            if (record->disabledHere)
                system.enableWindow(record->window, true);
            if (record->wasTopmost)
                system.setWindowTopmost(record->window, true);
            unlink(record);
            system.release(record);
        }
        record = following;
    }
}

int WindowLock::showModal(const char16_t* title, const char16_t* text, unsigned flags)
{
    lockThreadWindows();
    // Runs without listMutex held, so other threads can open and close their own boxes while this
    // one blocks.
    int result = system.messageBox(chooseOwner(), text, title, flags);
    unlockThreadWindows();
    return result;
}

} // namespace ym

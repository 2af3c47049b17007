// The window lock around the message box, against a fake window system: which windows are
// recorded and disabled, how topmost windows are handled, who owns the box, and that closing
// the box puts every window back as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/windowLock.h"

using namespace ym;

namespace {

// The values are arbitrary labels; what matters is how they pair up. otherThread shares
// ourProcess, so a lock that compared process ids instead of thread ids would wrongly take that
// thread's windows and fail the tests.
constexpr ymu32 ourProcess = 100;
constexpr ymu32 otherProcess = 200;
constexpr ymu32 ourThread = 1;
constexpr ymu32 otherThread = 2;     // of our process
constexpr ymu32 foreignThread = 900; // of the other process

// Tests fill this by position, and the three flags in a row convert silently if swapped:
// {ourThread, ourProcess, true, false, true} is a visible, disabled, topmost window.
struct FakeWindow {
    ymu32 thread;
    ymu32 process;
    bool visible;
    bool enabled;
    bool topmost;
};

// A world of top-level windows, numbered 1 up in enumeration order. Every change the lock
// makes is applied to the world and logged.
class FakeWindowSystem final : public WindowSystem {
public:
    explicit FakeWindowSystem(std::vector<FakeWindow> world) : windows(std::move(world)) {}

    // Window n sits at index n - 1. The tests also read and compare this vector directly, so it
    // must keep its order.
    std::vector<FakeWindow> windows;
    int foreground = 0; // window number, 0 for none
    // Tests reassign this to act as another thread. Everything still runs on one real thread, so
    // interleaving is simulated and real concurrency is not exercised.
    ymu32 currentThread = ourThread;
    // Holds state changes and the box, in call order, as text such as "disable 1" or "box".
    // Queries are not logged, so the lock may ask more or fewer questions without breaking the
    // expected lists.
    std::vector<std::string> calls;
    // Blocks handed out and not yet released. An empty set after an unlock shows that no record
    // leaked.
    std::set<void*> liveBlocks;
    int allocationsLeft = 1000; // then allocation fails
    int boxResult = 1;

    // What the box saw while it was open.
    struct BoxSeen {
        WindowHandle owner;
        std::u16string title, text;
        unsigned flags;
        // Copies, not references: the unlock that follows the box changes the live windows, and
        // the tests need the state from before it.
        std::vector<FakeWindow> windows;
        std::vector<std::string> callsBefore;
    };
    std::vector<BoxSeen> boxes;

    static WindowHandle handle(int number)
    {
        // The handle is just the number cast to a pointer and must not be dereferenced. Numbering
        // starts at 1 because 0 would become the null handle, which stands for no window.
        return reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(number));
    }
    FakeWindow& at(WindowHandle window)
    {
        // A failed EXPECT does not stop the test, so the checked at() below is the real barrier.
        // For a null handle, 0 - 1 wraps to a huge index and at() throws instead of reading
        // outside the vector.
        uintptr_t number = reinterpret_cast<uintptr_t>(window);
        EXPECT_GE(number, 1u);
        EXPECT_LE(number, windows.size());
        return windows.at(number - 1);
    }
    static std::string name(WindowHandle window)
    {
        return std::to_string(reinterpret_cast<uintptr_t>(window));
    }

    // Frees what a failing test left behind. Each test declares its lock after the system, so the
    // lock is destroyed before this runs.
    ~FakeWindowSystem() override
    {
        for (void* block : liveBlocks)
            std::free(block);
    }

    void enumWindows(WindowVisitor visit, void* context) override
    {
        for (size_t i = 0; i < windows.size(); ++i)
            if (!visit(handle(static_cast<int>(i + 1)), context))
                return;
    }
    ymu32 getWindowThreadProcessId(WindowHandle window, ymu32* processId) override
    {
        *processId = at(window).process;
        return at(window).thread;
    }
    ymu32 getCurrentThreadId() override { return currentThread; }
    ymu32 getCurrentProcessId() override { return ourProcess; }
    bool isWindowVisible(WindowHandle window) override { return at(window).visible; }
    bool isWindowEnabled(WindowHandle window) override { return at(window).enabled; }
    void enableWindow(WindowHandle window, bool enable) override
    {
        // Logged even when the window already has that state, so a redundant call shows up as an
        // extra entry in the expected lists.
        calls.push_back((enable ? "enable " : "disable ") + name(window));
        at(window).enabled = enable;
    }
    // The extra bit makes a lock that compares the whole style with the topmost flag, instead of
    // masking it, miss topmost windows.
    ymu32 getWindowExStyle(WindowHandle window) override
    {
        // Other style bits beside the topmost one, as real windows carry them.
        return 0x00000100u | (at(window).topmost ? windowExStyleTopmost : 0u);
    }
    WindowHandle getForegroundWindow() override
    {
        return foreground ? handle(foreground) : nullptr;
    }
    void setWindowTopmost(WindowHandle window, bool topmost) override
    {
        calls.push_back((topmost ? "topmost " : "notopmost ") + name(window));
        at(window).topmost = topmost;
    }
    int messageBox(WindowHandle owner, const char16_t* text, const char16_t* title,
                   unsigned flags) override
    {
        // The parameters come as text then title, but BoxSeen stores title then text. The snapshot
        // is taken before "box" is logged, so callsBefore holds just what preceded the box.
        boxes.push_back({owner, title, text, flags, windows, calls});
        calls.push_back("box");
        return boxResult;
    }
    void* allocateZeroed(std::size_t bytes) override
    {
        // The count is tested before it drops: with 1 left, the first call succeeds and the second
        // returns null.
        if (allocationsLeft-- <= 0)
            return nullptr;
        void* block = std::calloc(1, bytes);
        liveBlocks.insert(block);
        return block;
    }
    void release(void* block) override
    {
        // erase returns how many entries it removed, so a second release of the same block, or a
        // null one, yields 0 and fails the test.
        EXPECT_EQ(liveBlocks.erase(block), 1u) << "released a block twice or one never allocated";
        std::free(block);
    }
};

// Compares just the two properties the fake lets the lock change; thread, process and visibility
// have no setter.
bool sameWindows(const std::vector<FakeWindow>& a, const std::vector<FakeWindow>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].enabled != b[i].enabled || a[i].topmost != b[i].topmost)
            return false;
    return true;
}

// The windows recorded, newest first, checking the list's links on the way.
std::vector<WindowHandle> recordedWindows(const WindowLock& lock, ymu32 thread)
{
    std::vector<WindowHandle> result;
    const WindowRecord* previous = nullptr;
    // The loop step saves r as previous before advancing, so the newest record must have a null
    // back link. Links are checked before the thread filter, which covers the whole list whichever
    // thread is asked for.
    for (const WindowRecord* r = lock.newestRecord(); r; previous = r, r = r->next) {
        EXPECT_EQ(r->previous, previous) << "broken back link";
        if (r->threadId == thread)
            result.push_back(r->window);
    }
    return result;
}

WindowHandle w(int number) { return FakeWindowSystem::handle(number); }

} // namespace

TEST(WindowLock, RecordsAndDisablesOnlyTheCallingThreadsVisibleWindows)
{
    struct Case {
        const char* what;
        FakeWindow window;
        bool isForeground;
        bool recorded;
        bool disabled;
    };
    // Being recorded and being disabled are separate outcomes: an already disabled window and the
    // foreground window both get a record, but the lock does not disable them.
    const Case cases[] = {
        {"own, enabled", {ourThread, ourProcess, true, true, false}, false, true, true},
        {"own, already disabled", {ourThread, ourProcess, true, false, false}, false, true, false},
        {"own, the foreground", {ourThread, ourProcess, true, true, false}, true, true, false},
        {"own, hidden", {ourThread, ourProcess, false, true, false}, false, false, false},
        {"another thread's", {otherThread, ourProcess, true, true, false}, false, false, false},
        {"foreign", {foreignThread, otherProcess, true, true, false}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowSystem system({c.window});
        system.foreground = c.isForeground ? 1 : 0;
        // A copy, because the lock changes system.windows in place.
        const std::vector<FakeWindow> before = system.windows;
        WindowLock lock(system);

        lock.lockThreadWindows();
        EXPECT_EQ(recordedWindows(lock, ourThread).size(), c.recorded ? 1u : 0u);
        // Enabled afterwards means it was enabled before and the lock left it so: true && !true is
        // false for the plain window, true && !false is true for the foreground one, and false for
        // the one already disabled.
        EXPECT_EQ(system.windows[0].enabled, c.window.enabled && !c.disabled);
        if (c.recorded) {
            // Guarded because newestRecord() is null when nothing was recorded. disabledHere must
            // be false for a window that was already disabled, or the unlock would enable it.
            EXPECT_EQ(lock.newestRecord()->disabledHere, c.disabled);
        }

        lock.unlockThreadWindows();
        EXPECT_EQ(lock.newestRecord(), nullptr);
        EXPECT_TRUE(sameWindows(system.windows, before)) << "closing the box must undo the lock";
        EXPECT_TRUE(system.liveBlocks.empty()) << "every record goes back to the heap";
    }
}

TEST(WindowLock, TopmostWindowsLeaveTheTopAfterEnumerationAndReturnInListOrder)
{
    FakeWindowSystem system({
        {ourThread, ourProcess, true, true, true},     // 1: topmost, disabled
        {ourThread, ourProcess, true, true, false},    // 2: disabled
        {otherThread, ourProcess, true, true, true},   // 3: another thread's topmost: untouched
        {ourThread, ourProcess, true, false, true},    // 4: topmost, already disabled
    });
    const std::vector<FakeWindow> before = system.windows;
    WindowLock lock(system);

    lock.lockThreadWindows();
    // Disabling happens during the enumeration, the topmost change once it is over, walking
    // the list from its newest record.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"disable 1", "disable 2", "notopmost 4",
                                                      "notopmost 1"}));
    // New records go to the head of the list, so enumeration order 1, 2, 4 reads back as 4, 2, 1.
    EXPECT_EQ(recordedWindows(lock, ourThread), (std::vector<WindowHandle>{w(4), w(2), w(1)}));
    EXPECT_TRUE(system.windows[2].topmost);

    // Cleared so that the next comparison sees the unlock's calls alone.
    system.calls.clear();
    lock.unlockThreadWindows();
    // Each record undoes just what was done to its window: 4 is not enabled because it was
    // disabled beforehand, 2 is not made topmost because it was not, and 1 gets both, enabling
    // first.
    EXPECT_EQ(system.calls,
              (std::vector<std::string>{"topmost 4", "enable 2", "enable 1", "topmost 1"}));
    EXPECT_TRUE(sameWindows(system.windows, before));
}

TEST(WindowLock, TheBoxIsOwnedByTheForegroundWindowOnlyWhenItIsOurProcesss)
{
    struct Case {
        const char* what;
        int foreground;
        WindowHandle owner;
    };
    const Case cases[] = {
        {"no foreground window", 0, nullptr},
        {"our own window", 1, w(1)},
        {"another thread's window of this process", 2, w(2)},
        {"another process's window", 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindowSystem system({{ourThread, ourProcess, true, true, false},
                                 {otherThread, ourProcess, true, true, false},
                                 {foreignThread, otherProcess, true, true, false}});
        system.foreground = c.foreground;
        // Differs from the default of 1, so the result can only match if showModal passes the
        // box's own value through.
        system.boxResult = 7;
        WindowLock lock(system);

        EXPECT_EQ(lock.showModal(u"Information", u"play YM", 0), 7);
        // ASSERT rather than EXPECT, since the lines below index boxes[0].
        ASSERT_EQ(system.boxes.size(), 1u);
        EXPECT_EQ(system.boxes[0].owner, c.owner);
        EXPECT_EQ(system.boxes[0].title, u"Information");
        EXPECT_EQ(system.boxes[0].text, u"play YM");
        EXPECT_EQ(system.boxes[0].flags, 0u);
        // Our thread's window is disabled while the box is open unless it is the owner.
        EXPECT_EQ(system.boxes[0].windows[0].enabled, c.foreground == 1);
        // showModal has returned, so its unlock must already have run.
        EXPECT_TRUE(system.windows[0].enabled);
    }
}

TEST(WindowLock, AnotherThreadsRecordsSurviveThisThreadsUnlock)
{
    FakeWindowSystem system({{otherThread, ourProcess, true, true, true},
                             {ourThread, ourProcess, true, true, true}});
    // One lock serves both threads, so their records share a single list and are told apart by
    // threadId alone.
    WindowLock lock(system);

    system.currentThread = otherThread; // its box is open...
    lock.lockThreadWindows();
    system.currentThread = ourThread; // ...while ours opens and closes
    lock.lockThreadWindows();
    EXPECT_EQ(recordedWindows(lock, otherThread), (std::vector<WindowHandle>{w(1)}));
    EXPECT_EQ(recordedWindows(lock, ourThread), (std::vector<WindowHandle>{w(2)}));
    EXPECT_EQ(system.calls, (std::vector<std::string>{"disable 1", "notopmost 1", "disable 2",
                                                      "notopmost 2"}));

    system.calls.clear();
    lock.unlockThreadWindows();
    // Window 1 must not appear here: its record belongs to the other thread, whose box is still
    // open.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"enable 2", "topmost 2"}));
    EXPECT_EQ(recordedWindows(lock, otherThread), (std::vector<WindowHandle>{w(1)}));
    // Re-enabling it now would let the user click behind the other thread's open box.
    EXPECT_FALSE(system.windows[0].enabled);

    system.calls.clear();
    system.currentThread = otherThread;
    lock.unlockThreadWindows();
    EXPECT_EQ(system.calls, (std::vector<std::string>{"enable 1", "topmost 1"}));
    EXPECT_EQ(lock.newestRecord(), nullptr);
    EXPECT_TRUE(system.liveBlocks.empty());
}

TEST(WindowLock, AWindowThatCannotBeRecordedIsLeftAlone)
{
    FakeWindowSystem system({{ourThread, ourProcess, true, true, true},
                             {ourThread, ourProcess, true, true, true}});
    // Enumeration order decides who gets the record: window 1 takes it, and the allocation for
    // window 2 returns null.
    system.allocationsLeft = 1; // the heap gives one record only
    WindowLock lock(system);

    // A failed allocation does not stop the box from being shown; 1 is the fake's default result.
    EXPECT_EQ(lock.showModal(u"Information", u"play YM", 0), 1);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_FALSE(system.boxes[0].windows[0].enabled);
    EXPECT_TRUE(system.boxes[0].windows[1].enabled) << "disabled with no record to re-enable it";
    // The topmost change walks the records, so a window without one keeps its place as well as its
    // enabled state.
    EXPECT_TRUE(system.boxes[0].windows[1].topmost);
    // Window 1 was recorded, so it gets back both properties despite the failure for its
    // neighbour.
    EXPECT_TRUE(system.windows[0].enabled && system.windows[0].topmost);
    EXPECT_TRUE(system.liveBlocks.empty());
}

#include "signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

#ifdef _WIN32
// Ctrl-C and Ctrl-Break at the console (the runtime raises them on a thread of its own).
const int endingSignals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif

// Each slot holds a path of our own allocation, or null. Whoever exchanges a path out of its
// slot owns it: the handler unlinks it, removePendingOutput frees it.
const int pendingSlots = 4096;
std::atomic<char*> pending[pendingSlots];

// The folders made, in the order made; madeCount is how many slots are taken (a slot is
// filled after it is counted, so the handler may meet a null one).
const int madeSlots = 4096;
std::atomic<char*> made[madeSlots];
std::atomic<int> madeCount{0};

// Set by the handler before it scans the table; an output added after the scan would outlive
// the process, so addPendingOutput waits for the end instead (see there).
std::atomic<bool> dying{false};

struct TerminalState {
    int fd = -1;
    termios saved{};
    char text[32] = {};
    size_t textLength = 0;
};
TerminalState terminal;
std::atomic<bool> terminalSet{false};

void onEndingSignal(int signal)
{
    dying.store(true);
    if (terminalSet.load()) {
        tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
        if (terminal.textLength > 0 && ::write(STDOUT_FILENO, terminal.text, terminal.textLength) < 0) {
            // Nothing more can be done for the screen.
        }
    }
    for (std::atomic<char*>& slot : pending)
        if (char* path = slot.exchange(nullptr))
            ::unlink(path);
    removeEmptyMadeFolders();
    // Blocked in this thread until the handler returns; then the default action ends the
    // process with the signal's status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void installSignalHandlers()
{
#ifdef _WIN32
    for (int signal : endingSignals)
        std::signal(signal, onEndingSignal);
#else
    for (int signal : endingSignals) {
        struct sigaction old{};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa{};
        sa.sa_handler = onEndingSignal;
        sigfillset(&sa.sa_mask); // the other ending signals wait until the first is handled
        sigaction(signal, &sa, nullptr);
    }
#endif
}

int addPendingOutput(const std::string& path)
{
    char* copy = strdup(path.c_str());
    if (!copy)
        return -1;
    for (int i = 0; i < pendingSlots; ++i) {
        char* empty = nullptr;
        if (!pending[i].compare_exchange_strong(empty, copy))
            continue;
        // The handler sets dying before its scan and this thread stored the slot before
        // reading dying (both sequentially consistent): when dying is still false here, the
        // scan will see the slot. Otherwise the process is ending: the file must not be
        // created, so wait for the end.
        while (dying.load())
            pause();
        return i;
    }
    std::free(copy);
    return -1;
}

void removePendingOutput(int ticket)
{
    if (ticket < 0 || ticket >= pendingSlots)
        return;
    std::free(pending[ticket].exchange(nullptr));
}

void noteMadeFolder(const std::string& path)
{
    int slot = madeCount.fetch_add(1);
    if (slot >= madeSlots) {
        madeCount.store(madeSlots);
        return;
    }
    made[slot].store(strdup(path.c_str()));
}

void removeEmptyMadeFolders()
{
    for (int i = std::min(madeCount.load(), madeSlots); i-- > 0;)
        if (const char* path = made[i].load())
            ::rmdir(path); // fails, as it should, on a folder that holds anything
}

void setTerminalRestore(int fd, const termios& saved, const char* restoreText)
{
    terminalSet.store(false);
    terminal.fd = fd;
    terminal.saved = saved;
    terminal.textLength = std::min(std::strlen(restoreText), sizeof terminal.text - 1);
    std::memcpy(terminal.text, restoreText, terminal.textLength);
    terminalSet.store(true);
}

void clearTerminalRestore()
{
    terminalSet.store(false);
}

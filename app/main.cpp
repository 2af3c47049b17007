// The program's entry point off Windows: the main flow, then exit code 0 on every path.
//
// SIGINT and SIGTERM end the program the way closing its box does: they are blocked in every
// thread (the threads SDL and the sound server make inherit the mask, so no handler of SDL's
// swallows them) and taken by a thread of their own, which closes the box; the main flow then
// stops the sound, destroys the music and returns as usual. A signal that comes after the box
// has closed finds the clean-up under way and changes nothing.
#include <signal.h>

#include <thread>

#include "app/mainFlow.h"
#include "platform/messageBox.h"

namespace {

void watchStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        return;
    try {
        std::thread([stopSignals] {
            int received;
            if (sigwait(&stopSignals, &received) == 0)
                ym::closeMessageBox();
        }).detach();
    } catch (...) {
        // No thread: leave the signals as they were.
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    }
}

} // namespace

int main()
{
    watchStopSignals();
    playEmbeddedSong();
    return 0;
}

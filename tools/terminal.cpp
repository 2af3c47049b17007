/*
 * Switches the terminal to key-at-a-time input and decodes its bytes into keys. The constructor
 * saves the settings and the destructor puts them back; in between, readKey polls for input. A
 * signal only sets a flag, which the caller has to read through quitRequested.
 */
#include "terminal.h"

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int)
{
    quitSignal = 1;
}

// A timeout and a poll interrupted by a signal both count as no byte, so readKey returns none and
// its caller can look at quitRequested.
bool readByte(unsigned char& c, int timeoutMs)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    return ::read(STDIN_FILENO, &c, 1) == 1;
}

} // namespace

RawTerminal::RawTerminal()
{
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios raw = saved;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
        return;
    // Set only once the settings have changed; while it is false the destructor leaves the
    // terminal alone.
    active = true;
    struct sigaction sa{};
    sa.sa_handler = onQuitSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::fputs("\x1b[?25l", stdout);
    std::fflush(stdout);
}

RawTerminal::~RawTerminal()
{
    if (!active)
        return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputs("\x1b[?25h", stdout);
    std::fflush(stdout);
}

Key RawTerminal::readKey(int timeoutMs)
{
    unsigned char c;
    if (!readByte(c, timeoutMs))
        return Key::none;
    switch (c) {
    case ' ': return Key::space;
    case 'l': case 'L': return Key::loop;
    case 'f': case 'F': return Key::filter;
    case 'n': case 'N': return Key::next;
    case 'p': case 'P': return Key::previous;
    case 'q': case 'Q': return Key::quit;
    case 0x1b: break;
    default: return Key::other;
    }
    // Cursor keys: ESC [ A..D, or ESC O A..D in application mode.
    unsigned char b;
    // Escape pressed alone has no bytes after it and ends as other after 50 ms; cursor up arrives
    // as ESC, '[', 'A'.
    if (!readByte(b, 50) || (b != '[' && b != 'O'))
        return Key::other;
    if (!readByte(b, 50))
        return Key::other;
    switch (b) {
    case 'A': return Key::up;
    case 'B': return Key::down;
    case 'C': return Key::right;
    case 'D': return Key::left;
    default: return Key::other;
    }
}

bool quitRequested()
{
    return quitSignal != 0;
}

bool haveTerminal()
{
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

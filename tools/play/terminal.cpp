#include "terminal.h"

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "signals.h"

namespace {

const char showCursor[] = "\x1b[?25h";
const char hideCursor[] = "\x1b[?25l";

// The state the signal handlers share with the program; a handler uses only what is safe
// there (tcsetattr, write, raise). SIGINT, SIGTERM and SIGHUP are the handler of signals.h,
// which gives the terminal back as claim() registers it and ends the program.
termios saved{};
volatile std::sig_atomic_t haveSaved = 0;
volatile std::sig_atomic_t raw = 0;
volatile std::sig_atomic_t fresh = 0;

void giveBack()
{
    if (!raw)
        return;
    clearTerminalRestore();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    ssize_t ignored = ::write(STDOUT_FILENO, showCursor, sizeof showCursor - 1);
    (void)ignored;
    raw = 0;
}

// Ctrl-Z: the terminal as it was for the shell, then the stop itself.
void onStop(int)
{
    giveBack();
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
}

// Running again: the stop handler comes back; claim() takes the terminal when in front.
void onContinue(int)
{
    struct sigaction sa{};
    sa.sa_handler = onStop;
    sigaction(SIGTSTP, &sa, nullptr);
}

bool inForeground()
{
    pid_t group = tcgetpgrp(STDIN_FILENO);
    return group != -1 && group == getpgrp();
}

bool readByte(unsigned char& c, int timeoutMs)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    return ::read(STDIN_FILENO, &c, 1) == 1;
}

winsize windowSize()
{
    winsize w{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0)
        w = winsize{};
    return w;
}

} // namespace

RawTerminal::RawTerminal()
{
    struct sigaction sa{};
    sa.sa_handler = onStop;
    sigaction(SIGTSTP, &sa, nullptr);
    sa.sa_handler = onContinue;
    sigaction(SIGCONT, &sa, nullptr);
    claim();
}

RawTerminal::~RawTerminal()
{
    struct sigaction sa{};
    sa.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &sa, nullptr);
    sigaction(SIGCONT, &sa, nullptr);
    if (inForeground())
        giveBack();
}

bool RawTerminal::claim()
{
    if (!inForeground())
        return false;
    if (raw)
        return true;
    if (!haveSaved) {
        if (tcgetattr(STDIN_FILENO, &saved) != 0)
            return false;
        haveSaved = 1;
    }
    termios mode = saved;
    mode.c_lflag &= tcflag_t(~(ICANON | ECHO));
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0)
        return false;
    raw = 1;
    fresh = 1;
    setTerminalRestore(STDIN_FILENO, saved, showCursor);
    std::fputs(hideCursor, stdout);
    std::fflush(stdout);
    return true;
}

bool RawTerminal::takeFresh()
{
    bool was = fresh;
    fresh = 0;
    return was;
}

Key RawTerminal::readKey(int timeoutMs)
{
    unsigned char c;
    if (!readByte(c, timeoutMs))
        return Key::none;
    if (c != 0x1b)
        return keyOfCharacter(c);
    // Escape alone quits; cursor keys are ESC [ A..D, or ESC O A..D in application mode, and
    // their bytes come together.
    unsigned char b;
    if (!readByte(b, 50))
        return Key::quit;
    if (b != '[' && b != 'O')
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

bool haveTerminal()
{
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

int terminalWidth()
{
    winsize w = windowSize();
    return w.ws_col > 0 ? w.ws_col : 80;
}

int terminalHeight()
{
    winsize w = windowSize();
    return w.ws_row > 0 ? w.ws_row : 24;
}

// The terminal of ymtool play: raw key input and the screen the view is drawn on.
#ifndef YM_TOOLS_TERMINAL_H
#define YM_TOOLS_TERMINAL_H

#include <string>

#include <termios.h>

enum class Key { none, space, left, right, up, down, loop, filter, next, previous, quit, other };

// Puts the standard input terminal into non-canonical mode without echo for as long as it
// lives, and hides the cursor; both are given back on destruction and on SIGINT or SIGTERM,
// which also ask the player to quit.
class RawTerminal {
public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // The next key, waiting up to timeoutMs milliseconds; none when nothing came.
    Key readKey(int timeoutMs);

private:
    termios saved{};
    bool active = false;
};

// True once SIGINT or SIGTERM has arrived while a RawTerminal lived.
bool quitRequested();

// True when the standard input and output are both terminals: the view and keys are on.
bool haveTerminal();

#endif

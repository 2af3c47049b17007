// The terminal of ymtool play: raw key input and the screen the view is drawn on.
#ifndef YM_TOOLS_TERMINAL_H
#define YM_TOOLS_TERMINAL_H

#include <string>

#include <termios.h>

// voice1 to voice8 in order: the digit keys 1 to 8.
enum class Key {
    none, space, left, right, up, down, loop, filter, next, previous, quit, stereo, louder, softer,
    voice1, voice2, voice3, voice4, voice5, voice6, voice7, voice8, other
};

// The key a typed character stands for (on every system): other for a character of no key,
// none for 0.
Key keyOfCharacter(unsigned c);

// The standard input terminal in non-canonical mode without echo, with the cursor hidden,
// while the program is the terminal's foreground job. As a background job it touches
// neither (reading or setting the terminal there would stop the program); claim() takes the
// terminal once the job is back in the foreground. The settings are given back on
// destruction, on a stop by SIGTSTP (Ctrl-Z; after the stop the view is drawn anew) and by
// the handler of signals.h when SIGINT, SIGTERM or SIGHUP ends the program.
class RawTerminal {
public:
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // True while the program is the foreground job, with the terminal in raw mode: the view
    // may be drawn and keys read. Takes the terminal when the job has come to the foreground.
    bool claim();
    // True once after the terminal was taken anew: what was drawn before is gone.
    bool takeFresh();

    // The next key, waiting up to timeoutMs milliseconds; none when nothing came. Call it
    // only after claim() gave true.
    Key readKey(int timeoutMs);
};

// True when the standard input and output are both terminals: the view and keys are on.
bool haveTerminal();

// The terminal's size in columns and rows; 80 by 24 when it cannot be had.
int terminalWidth();
int terminalHeight();

#endif

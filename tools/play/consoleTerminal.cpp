// ymtool play's terminal on Windows: the console. Its input is read as key events, without
// the line editing and echo of its usual mode; its output takes the view's escape sequences
// (virtual terminal processing). Both modes are given back at the end, and by the handler of
// signals.h when Ctrl-C ends the program.
#include "terminal.h"

#include <cstdio>
#include <io.h>

#include <windows.h>

#include "signals.h"

namespace {

const char showCursor[] = "\x1b[?25h";
const char hideCursor[] = "\x1b[?25l";

termios savedInput{};
DWORD savedOutput = 0;
bool raw = false;
bool fresh = false;

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

Key keyOf(const KEY_EVENT_RECORD& key)
{
    switch (key.wVirtualKeyCode) {
    case VK_LEFT: return Key::left;
    case VK_RIGHT: return Key::right;
    case VK_UP: return Key::up;
    case VK_DOWN: return Key::down;
    case VK_ESCAPE: return Key::quit;
    default: break;
    }
    // 0 for a key alone such as Shift: none.
    return keyOfCharacter(key.uChar.UnicodeChar);
}

CONSOLE_SCREEN_BUFFER_INFO screen()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output(), &info))
        info = CONSOLE_SCREEN_BUFFER_INFO{};
    return info;
}

} // namespace

RawTerminal::RawTerminal()
{
    claim();
}

RawTerminal::~RawTerminal()
{
    if (!raw)
        return;
    clearTerminalRestore();
    tcsetattr(_fileno(stdin), TCSANOW, &savedInput);
    std::fputs(showCursor, stdout);
    std::fflush(stdout);
    SetConsoleMode(output(), savedOutput);
    raw = false;
}

bool RawTerminal::claim()
{
    if (raw)
        return true;
    if (tcgetattr(_fileno(stdin), &savedInput) != 0 || !GetConsoleMode(output(), &savedOutput))
        return false;
    termios keys = savedInput;
    keys.consoleMode &= ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
    if (tcsetattr(_fileno(stdin), TCSANOW, &keys) != 0)
        return false;
    SetConsoleMode(output(), savedOutput | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    raw = true;
    fresh = true;
    setTerminalRestore(_fileno(stdin), savedInput, showCursor);
    std::fputs(hideCursor, stdout);
    std::fflush(stdout);
    return true;
}

bool RawTerminal::takeFresh()
{
    bool was = fresh;
    fresh = false;
    return was;
}

Key RawTerminal::readKey(int timeoutMs)
{
    ULONGLONG end = GetTickCount64() + ULONGLONG(timeoutMs);
    for (;;) {
        ULONGLONG now = GetTickCount64();
        DWORD wait = now >= end ? 0 : DWORD(end - now);
        if (WaitForSingleObject(input(), wait) != WAIT_OBJECT_0)
            return Key::none;
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(input(), &record, 1, &read) || read == 0)
            return Key::none;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            Key key = keyOf(record.Event.KeyEvent);
            if (key != Key::none)
                return key;
        }
    }
}

bool haveTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(input(), &mode) && GetConsoleMode(output(), &mode);
}

int terminalWidth()
{
    CONSOLE_SCREEN_BUFFER_INFO info = screen();
    int width = info.srWindow.Right - info.srWindow.Left + 1;
    return width > 1 ? width : 80;
}

int terminalHeight()
{
    CONSOLE_SCREEN_BUFFER_INFO info = screen();
    int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    return height > 1 ? height : 24;
}

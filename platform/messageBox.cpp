// The message box off Windows: SDL's, or a prompt on the terminal where no display can be
// opened.
//
// Without a display named in the environment the prompt is used at once: SDL would otherwise
// fork a process to try the X11 box, and fall back to an external dialog program that may
// report success without showing anything. Where a display is named but cannot be opened, SDL
// fails and the prompt follows.
#include "platform/messageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/utf16.h"

namespace ym {

namespace {

const int idOk = 1; // what the box returns for its OK button

void promptOnTerminal(const std::string& title, const std::string& text)
{
    std::printf("%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stdout);
    int c;
    do
        c = std::getchar();
    while (c != EOF && c != '\n');
}

bool displayNamed()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int showMessageBox(const char16_t* title, const char16_t* text, unsigned flags)
{
    (void)flags; // only MB_OK is used: one OK button
    std::string title8 = utf16ToUtf8(title);
    std::string text8 = utf16ToUtf8(text);
    if (!displayNamed()
        || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title8.c_str(), text8.c_str(), nullptr) != 0)
        promptOnTerminal(title8, text8);
    return idOk;
}

} // namespace ym

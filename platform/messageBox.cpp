// The message box off Windows: SDL's, or a prompt on the terminal where no display can be
// opened (SDL then fails to show its box).
#include "platform/messageBox.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/utf16.h"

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

} // namespace

int showMessageBox(const char16_t* title, const char16_t* text, unsigned flags)
{
    (void)flags; // only MB_OK is used: one OK button
    std::string title8 = utf16ToUtf8(title);
    std::string text8 = utf16ToUtf8(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title8.c_str(), text8.c_str(), nullptr) != 0)
        promptOnTerminal(title8, text8);
    return idOk;
}

// The program's modal message box.
//
// On Windows this is MessageBoxW behind the window lock; elsewhere SDL's message box, or, where
// no display can be opened, a prompt on the terminal that waits for Enter or the end of input.
#ifndef YM_PLATFORM_MESSAGE_BOX_H
#define YM_PLATFORM_MESSAGE_BOX_H

#ifndef MB_OK
#define MB_OK 0x00000000u
#endif

// Shows a box with the given UTF-16 title and text and a single OK button; blocks until it is
// closed and returns the platform's result (ignored by the program).
namespace ym {

int showMessageBox(const char16_t* title, const char16_t* text, unsigned flags);

#ifndef _WIN32
// From another thread: closes the box showMessageBox is showing, as its OK button would, and
// makes every later showMessageBox return at once; returns once the box call has returned
// (at once when none is showing). The program calls it on a stop signal.
void closeMessageBox();
#endif

} // namespace ym

#endif

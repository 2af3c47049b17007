// Placeholder: the message box is being written.
#include "platform/messageBox.h"

int showMessageBox(const char16_t*, const char16_t*, unsigned) { return 1; }

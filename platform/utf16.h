// Text conversion for the platform's UTF-8 interfaces.
#ifndef YM_PLATFORM_UTF16_H
#define YM_PLATFORM_UTF16_H

#include <string>

namespace ym {

// Converts a zero-terminated UTF-16 text to UTF-8. A lone surrogate becomes U+FFFD; null gives
// the empty text.
std::string utf16ToUtf8(const char16_t* text);

} // namespace ym

#endif

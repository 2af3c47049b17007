/*
 * Walks UTF-16 units up to the terminator, joins surrogate pairs into one code point, and appends
 * each code point to the result as one to four UTF-8 bytes.
 */
#include "platform/utf16.h"

namespace ym {

namespace {

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

bool isHighSurrogate(char16_t u) { return u >= 0xd800 && u < 0xdc00; }
bool isLowSurrogate(char16_t u) { return u >= 0xdc00 && u < 0xe000; }

} // namespace

std::string utf16ToUtf8(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t* p = text; *p; ++p) {
        char16_t u = *p;
        // Reading p[1] stays within the text: *p is not zero, so p[1] is at worst the terminator,
        // which is no low surrogate.
        if (isHighSurrogate(u) && isLowSurrogate(p[1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(p[1]) - 0xdc00));
            ++p;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            appendUtf8(out, 0xfffd);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

} // namespace ym

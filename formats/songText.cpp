/*
 * Tests the whole text first and converts all of it or nothing, so one malformed sequence makes
 * each byte from 0x80 up count as Latin-1.
 */
#include "formats/songText.h"

namespace {

bool isUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Continuation bytes the lead byte calls for; 4 marks a byte that cannot lead, such as
        // 0x80.
        size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (more == 4 || (more > 0 && c < 0xc2) || s.size() - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += more + 1;
    }
    return true;
}

} // namespace

std::string toUtf8(const std::string& text)
{
    if (isUtf8(text))
        return text;
    std::string out;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // 0xE9 becomes 0xC3 0xA9.
            out += char(0xc0 | c >> 6);
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

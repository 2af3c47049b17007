/*
 * Brings song texts to UTF-8 by testing the whole text first and converting byte by byte only when
 * the test fails, and writes numbers as digits.
 */
#include "songs/songText.h"

namespace ym {

bool isValidUtf8(const std::string& text)
{
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            i++;
            continue;
        }
        // The lead byte gives the length and the least value the sequence may encode.
        size_t more;
        char32_t cp, least;
        if ((c & 0xe0) == 0xc0) {
            more = 1, cp = c & 0x1f, least = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            more = 2, cp = c & 0x0f, least = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;  // a continuation byte, or 0xf8 and above
        }
        // A sequence cut short by the end fails here, before its missing bytes are read.
        if (size - i <= more)
            return false;
        for (size_t k = 1; k <= more; k++) {
            const unsigned char b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (b & 0x3f);
        }
        // The bytes c0 80 decode to 0, below the least value 0x80, and are refused as overlong.
        if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

std::string songTextToUtf8(const std::string& text)
{
    if (isValidUtf8(text))
        return text;
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // The top two bits go into the lead byte and the low six into the next: e9 becomes c3
            // a9.
            out += char(0xc0 | c >> 6);
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::string decimalText(uint64_t value)
{
    // The largest uint64_t has 20 digits; filling starts at the back, and 0 still gives one digit.
    char digits[20];
    char* at = digits + sizeof digits;
    do {
        *--at = char('0' + value % 10);
        value /= 10;
    } while (value);
    return std::string(at, digits + sizeof digits);
}

} // namespace ym

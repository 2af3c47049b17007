/*
 * Measures and cuts UTF-8 text by terminal columns, masks control bytes for printing and converts
 * UTF-8 to Latin-1. Counting and cutting share one walk: codePointAt decodes at a byte index and
 * reports the length it used, columnsOfCodePoint turns the code point into 0, 1 or 2 columns, and
 * the length moves the index on. Nothing is kept between calls.
 */
#include "textCodec.h"

std::string printable(const std::string& text)
{
    std::string out = ym::songTextToUtf8(text);
    for (char& ch : out) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Bytes of a multi-byte UTF-8 sequence are 0x80 or higher, so testing single bytes cannot
        // break one up.
        if (c < 0x20 || c == 0x7f)
            ch = '?';
    }
    return out;
}

namespace {

// The code point of the UTF-8 sequence at s[i] and its length; a byte of no sequence reads as
// itself.
char32_t codePointAt(const std::string& s, size_t i, size_t& length)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    length = c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    // A sequence cut off by the end of the text counts as one byte, which keeps the reads below
    // inside the string.
    if (i + length > s.size())
        length = 1;
    if (length == 1)
        return c;
    // The shift leaves the lead byte's payload bits: for E3 81 82 the mask is 0x0f and cp goes
    // 0x3, 0xc1, 0x3042, which is two columns wide.
    char32_t cp = c & (0x7f >> length);
    for (size_t k = 1; k < length; ++k)
        cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    return cp;
}

// The wide and zero-width ranges of Unicode's East Asian Width and combining classes, in the
// coarse form terminals apply them.
int columnsOfCodePoint(char32_t cp)
{
    struct Range {
        char32_t first, last;
    };
    static const Range zero[] = {{0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd}, {0x0610, 0x061a},
                                 {0x064b, 0x065f}, {0x0e31, 0x0e31}, {0x0e34, 0x0e3a}, {0x0e47, 0x0e4e},
                                 {0x200b, 0x200f}, {0x20d0, 0x20ff}, {0xfe00, 0xfe0f}, {0xfe20, 0xfe2f}};
    static const Range wide[] = {{0x1100, 0x115f}, {0x231a, 0x231b}, {0x2e80, 0x303e}, {0x3041, 0x33ff},
                                 {0x3400, 0x4dbf}, {0x4e00, 0x9fff}, {0xa000, 0xa4cf}, {0xac00, 0xd7a3},
                                 {0xf900, 0xfaff}, {0xfe30, 0xfe4f}, {0xff00, 0xff60}, {0xffe0, 0xffe6},
                                 {0x1f300, 0x1f64f}, {0x1f900, 0x1f9ff}, {0x20000, 0x2fffd}, {0x30000, 0x3fffd}};
    for (const Range& r : zero)
        if (cp >= r.first && cp <= r.last)
            return 0;
    for (const Range& r : wide)
        if (cp >= r.first && cp <= r.last)
            return 2;
    return 1;
}

} // namespace

int columnsOf(const std::string& utf8)
{
    int columns = 0;
    for (size_t i = 0, length; i < utf8.size(); i += length)
        columns += columnsOfCodePoint(codePointAt(utf8, i, length));
    return columns;
}

std::string cutToColumns(const std::string& utf8, int columns)
{
    int seen = 0;
    for (size_t i = 0, length; i < utf8.size(); i += length) {
        int width = columnsOfCodePoint(codePointAt(utf8, i, length));
        // Tested before adding: a combining mark still fits at the full width, a wide character
        // with one column left does not.
        if (seen + width > columns)
            return utf8.substr(0, i);
        seen += width;
    }
    return utf8;
}

std::string utf8ToLatin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // Lead bytes up to 0xc3 reach no further than 0xff: C3 A9 gives 0xc0 | 0x29 = 0xe9.
        if (length == 2 && i + 1 < utf8.size() && c <= 0xc3)
            out.push_back(char(((c & 0x1f) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3f)));
        else
            out.push_back(length == 1 ? char(c) : '?');
        i += length;
    }
    return out;
}

// Song texts are 8-bit with no declared character set; the old files are mostly Latin-1. The
// one rule every front reads them by: a text that is valid UTF-8 as RFC 3629 defines it (no
// overlong form, no surrogate, nothing above U+10FFFF, no sequence cut short) is taken as it
// is; any other is read as Latin-1 and written as UTF-8.
#ifndef YM_SONGS_SONG_TEXT_H
#define YM_SONGS_SONG_TEXT_H

#include <cstdint>
#include <string>

namespace ym {

bool isValidUtf8(const std::string& text);

// The text in UTF-8 by the rule above.
std::string songTextToUtf8(const std::string& text);

// A number in decimal digits, as the layer's messages and facts write it (no formatted-output
// machinery behind it, which the web module would carry).
std::string decimalText(uint64_t value);

} // namespace ym

#endif

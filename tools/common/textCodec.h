// Song texts on a terminal. Their conversion to UTF-8 is the song layer's (songs/songText.h).
#ifndef YM_TOOLS_TEXT_CODEC_H
#define YM_TOOLS_TEXT_CODEC_H

#include <string>

#include "songs/songText.h"

// A UTF-8 text as Latin-1, for containers whose texts are 8-bit (MP3's ID3 tags as the
// encoder writes them): characters beyond Latin-1 become '?'.
std::string utf8ToLatin1(const std::string& utf8);

// The text in UTF-8 (ym::songTextToUtf8) with every control character shown as '?', so that a song's texts cannot
// move the cursor or change the terminal.
std::string printable(const std::string& text);

// The columns a terminal gives the text: two for each wide character (the ideographs, Hangul,
// full-width forms and emoji), none for combining marks, one for the rest.
int columnsOf(const std::string& utf8);

// The text cut to at most columns columns, never inside a UTF-8 sequence nor half through a
// wide character.
std::string cutToColumns(const std::string& utf8, int columns);

#endif

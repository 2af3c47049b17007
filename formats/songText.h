// Song texts are 8-bit with no declared character set; the old files are mostly Latin-1. The
// engine hands them over as the file holds them; the programs that show them (ymtool, the
// GStreamer plugin) read them as UTF-8 through this one conversion.
#ifndef YM_FORMATS_SONG_TEXT_H
#define YM_FORMATS_SONG_TEXT_H

#include <string>

// The text as it is when it is valid UTF-8, else read as Latin-1 and written as UTF-8.
std::string toUtf8(const std::string& text);

#endif

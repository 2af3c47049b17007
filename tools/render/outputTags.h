// The texts a rendered file carries: the song's title, author and comment, in UTF-8, with the
// song's format named in the comment. Empty texts are left out.
#ifndef YM_TOOLS_OUTPUT_TAGS_H
#define YM_TOOLS_OUTPUT_TAGS_H

#include <string>

struct SongFacts;

struct OutputTags {
    std::string title, artist, comment;
};

// The tags of a song: texts converted from the song's 8-bit text as ymtool info shows them,
// and the comment followed by a line "Format: FORMAT, DRIVER".
OutputTags tagsOf(const SongFacts& facts);

#endif

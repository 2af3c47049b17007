// The texts a rendered file carries: the song's title, author and comment, in UTF-8, with the
// song's format named in the comment. Empty texts are left out.
#ifndef YM_TOOLS_OUTPUT_TAGS_H
#define YM_TOOLS_OUTPUT_TAGS_H

#include <string>

namespace ym {
struct SongFacts;
}

struct OutputTags {
    std::string title, artist, comment;
};

// The tags of a song: its display title and texts as ymtool info shows them, and the comment
// followed by a line "Format: FORMAT, DRIVER".
OutputTags tagsOf(const ym::SongFacts& facts);

#endif

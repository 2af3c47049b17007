// The texts a rendered file carries: the song's title, author and comment, in UTF-8, with the
// song's format named in the comment; for a song of an archive of several, the archive's name
// as the album and the song's place in it as the track ("2/5"). Empty texts are left out.
#ifndef YM_TOOLS_OUTPUT_TAGS_H
#define YM_TOOLS_OUTPUT_TAGS_H

#include <string>
#include <utility>
#include <vector>

namespace ym {
struct SongFacts;
}

struct OutputTags {
    std::string title, artist, comment, album, track;
};

struct ListedFile;

// The album and track of every input: for the songs of an archive of several (the inputs
// with a member), the archive's file name without its folders and extension, in UTF-8, and
// "N/TOTAL" counted over that archive's songs in the list; empty for the others.
std::vector<std::pair<std::string, std::string>> albumTracks(const std::vector<ListedFile>& inputs);

// The tags of a song: its display title and texts as ymtool info shows them, and the comment
// followed by a line "Format: FORMAT, DRIVER".
OutputTags tagsOf(const ym::SongFacts& facts);

#endif

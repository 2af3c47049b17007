/*
 * Gathers the texts stored in a rendered file from two sources. tagsOf takes what one song says of
 * itself and leaves album and track empty; albumTracks works those two out from the whole input
 * list, one pair per input at the same index, for the caller to join.
 */
#include "outputTags.h"

#include <map>

#include "inputList.h"
#include "outputName.h"
#include "songs/songFacts.h"
#include "songs/songText.h"

OutputTags tagsOf(const ym::SongFacts& facts)
{
    OutputTags tags;
    tags.title = facts.displayTitle;
    tags.artist = facts.author;
    std::string format = "Format: " + facts.format + (facts.driver.empty() ? "" : ", " + facts.driver);
    const std::string& comment = facts.comment;
    tags.comment = comment.empty() ? format : comment + "\n" + format;
    return tags;
}

std::vector<std::pair<std::string, std::string>> albumTracks(const std::vector<ListedFile>& inputs)
{
    // Totals need a pass of their own, since the first song's "1/3" already names the last.
    std::map<std::string, size_t> totals;
    for (const ListedFile& input : inputs)
        if (!input.member.empty())
            totals[input.path]++;
    std::map<std::string, size_t> counted;
    std::vector<std::pair<std::string, std::string>> tags(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ListedFile& input = inputs[i];
        if (input.member.empty())
            continue;
        std::string name, ext;
        splitFileName(input.path, name, ext);
        // An archive read from standard input has no file name, so its songs get a track but an
        // empty album.
        tags[i] = {input.path == "-" ? "" : ym::songTextToUtf8(name),
                   std::to_string(++counted[input.path]) + "/" + std::to_string(totals[input.path])};
    }
    return tags;
}

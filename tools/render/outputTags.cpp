#include "outputTags.h"

#include "songs/songFacts.h"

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

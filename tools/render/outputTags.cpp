#include "outputTags.h"

#include "songFacts.h"
#include "textCodec.h"

OutputTags tagsOf(const SongFacts& facts)
{
    OutputTags tags;
    tags.title = toUtf8(facts.title);
    tags.artist = toUtf8(facts.author);
    std::string format = "Format: " + facts.format + (facts.driver.empty() ? "" : ", " + facts.driver);
    std::string comment = toUtf8(facts.comment);
    tags.comment = comment.empty() ? format : comment + "\n" + format;
    return tags;
}

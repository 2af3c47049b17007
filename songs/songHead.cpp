/*
 * Classifies a file's start by its four-byte tag, then by the check string for the tags that carry
 * one.
 */
#include "songs/songHead.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "formats/fieldReaders.h"
#include "formats/songTags.h"

namespace ym {

static_assert(songHeadSize == 4 + sizeof checkString, "the tag and its check string");

SongHead matchSongHead(const uint8_t* bytes, size_t size)
{
    if (size < 4)
        return SongHead::none;
    const ymu32 tag = peekBe32(bytes);
    if (std::find(std::begin(songTags), std::end(songTags), tag) == std::end(songTags))
        return SongHead::none;
    if (!tagHasCheckString(tag))
        return SongHead::tagOnly;
    // The size test comes first, so memcmp never reads past the buffer; 4 to 11 bytes give
    // checkMissing.
    const bool checked = size >= songHeadSize && std::memcmp(bytes + 4, checkString, sizeof checkString) == 0;
    return checked ? SongHead::checked : SongHead::checkMissing;
}

} // namespace ym

// The nine tags that open a song file, as the big-endian 32-bit words peekBe32 reads.
#ifndef YM_FORMATS_SONG_TAGS_H
#define YM_FORMATS_SONG_TAGS_H

#include "ymTypes.h"

namespace ym {

constexpr ymu32 tagOf(const char (&t)[5])
{
    return (ymu32(ymu8(t[0])) << 24) | (ymu32(ymu8(t[1])) << 16) | (ymu32(ymu8(t[2])) << 8) |
           ymu32(ymu8(t[3]));
}

inline constexpr ymu32 tagYm2 = tagOf("YM2!");
inline constexpr ymu32 tagYm3 = tagOf("YM3!");
inline constexpr ymu32 tagYm3b = tagOf("YM3b");
inline constexpr ymu32 tagYm4 = tagOf("YM4!");
inline constexpr ymu32 tagYm5 = tagOf("YM5!");
inline constexpr ymu32 tagYm6 = tagOf("YM6!");
inline constexpr ymu32 tagMix1 = tagOf("MIX1");
inline constexpr ymu32 tagYmt1 = tagOf("YMT1");
inline constexpr ymu32 tagYmt2 = tagOf("YMT2");

// All nine, in the order above.
inline constexpr ymu32 songTags[] = {tagYm2, tagYm3, tagYm3b, tagYm4, tagYm5,
                                     tagYm6, tagMix1, tagYmt1, tagYmt2};

// The check string that follows the tag of a song with a header; the bare register dumps
// ("YM2!", "YM3!", "YM3b") and "YM4!" have none.
inline constexpr char checkString[8] = {'T', 'u', 'R', 'b', 'I', 'n', 'E', '!'};

constexpr bool tagHasCheckString(ymu32 tag)
{
    return tag == tagYm5 || tag == tagYm6 || tag == tagMix1 || tag == tagYmt1 || tag == tagYmt2;
}

} // namespace ym

#endif

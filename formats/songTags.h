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

} // namespace ym

#endif

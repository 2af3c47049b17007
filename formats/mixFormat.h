// Helpers of the "MIX1" digi-mix format (the parser itself is parseMix, formats/parseSong.h).
#ifndef YM_FORMATS_MIX_FORMAT_H
#define YM_FORMATS_MIX_FORMAT_H

#include "ymTypes.h"

namespace ym {

// Turns count unsigned 8-bit samples into signed ones in place: subtracts 128 from each byte
// modulo 256, which flips bit 7. Nothing happens when count is 0 or less.
void convertToSigned(ymu8* bytes, yms32 count);

} // namespace ym

#endif

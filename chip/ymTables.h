// The chip's fixed tables, shared by every chip of the process.
#ifndef YM_CHIP_TABLES_H
#define YM_CHIP_TABLES_H

#include <array>

#include "ymTypes.h"

namespace ym {

// The chip's 16 output levels, one for each 4-bit volume, as measured on the chip's logarithmic
// DAC and expressed on a linear 0..32767 scale of output amplitude (about 3 dB per step at the
// top, flattening towards 0). Four-bit drum samples are stored in these levels too.
inline constexpr std::array<yms32, 16> measuredVolumeLevels = {
    62, 161, 265, 377, 580, 774, 1155, 1575, 2260, 3088, 4570, 6233, 9330, 13187, 21220, 32767};

namespace detail {
constexpr std::array<yms32, 16> scaledVolumeLevels()
{
    std::array<yms32, 16> t{};
    for (int i = 0; i < 16; i++)
        t[i] = (2 * measuredVolumeLevels[i]) / 6;
    return t;
}
} // namespace detail

// The level a channel at each 4-bit volume adds to a sample: the measured level divided by 3
// (truncated), so that three channels at volume 15 sum to 32,766 and fit one signed 16-bit
// sample. Same 0..32767 amplitude scale as measuredVolumeLevels; 0..10,922.
inline constexpr std::array<yms32, 16> volumeTable = detail::scaledVolumeLevels();
static_assert(volumeTable[0] == 20 && volumeTable[15] == 10922, "volume 0 and 15");

// The 16 envelope shapes: four segments of 16 steps each, a segment given as (start, end)
// with 0 or 1 for level 0 or 15. Segments 0 and 1 play once, 2 and 3 repeat.
extern const ymu8 envShapeTable[16][4][2];

} // namespace ym

#endif

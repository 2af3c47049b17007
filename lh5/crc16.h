// The CRC-16 of LHA archives: reflected polynomial 0xA001 (x^16 + x^15 + x^2 + 1), initial
// value 0, no final inversion. The header of an archive member carries it over the member's
// unpacked bytes.
#ifndef YM_LH5_CRC16_H
#define YM_LH5_CRC16_H

#include "ymTypes.h"

namespace ym {

// Continues a CRC over size bytes; start with crc 0.
ymu16 crc16(const ymu8* data, ymu32 size, ymu16 crc = 0);

} // namespace ym

#endif

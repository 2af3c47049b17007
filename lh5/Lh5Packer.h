// Packer of the LH5 method, and the level-0 archive around it.
//
// LZSS over an 8 KiB window with matches of 3 to 256 bytes, parsed for the least number of
// bits under the block codes (a few rounds: parse, split into blocks, rebuild the codes, parse
// again), in canonical Huffman blocks exactly as Lh5Depacker reads them. Used by the generators
// of the built-in data, by ymtool and by the tests; never on a playback path.
#ifndef YM_LH5_LH5PACKER_H
#define YM_LH5_LH5PACKER_H

#include <stddef.h>

#include <string>
#include <vector>

#include "ymTypes.h"

namespace ym {

class Lh5Packer {
public:
    // The raw LH5 stream of size bytes (what an archive member's packed data hold).
    static std::vector<ymu8> packStream(const ymu8* data, size_t size);

    // A complete archive in memory: one member named memberName with a level-0 "-lh5-"
    // header (header checksum and CRC-16 of the data filled in) and the archive's end mark.
    // Empty when the member cannot be described by such a header: a name longer than 233
    // bytes, or data or packed data of 4 GiB and more.
    // timeStamp is the member's MS-DOS date (high 16 bits) and time (low 16 bits).
    static std::vector<ymu8> packArchive(const ymu8* data, size_t size,
                                         const std::string& memberName,
                                         ymu32 timeStamp = memberTimeStamp);

    // The time stamp unless another is given: 1980-01-01 00:00, so that the same data always
    // give the same archive.
    static constexpr ymu32 memberTimeStamp = 0x00210000;
};

} // namespace ym

#endif

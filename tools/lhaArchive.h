// Reading level-0 LHA archives of one member packed with -lh5-, the container songs are
// distributed in (lh5/Lh5Packer.h writes them). The header, little-endian:
//   0  1  header size, the bytes from offset 2 to the end of the header (22 + n)
//   1  1  checksum, the sum of those bytes modulo 256
//   2  5  method "-lh5-"
//   7  4  packed size      11 4  unpacked size     15 4  MS-DOS time (time low, date high)
//   19 1  attribute        20 1  header level (0)  21 1  name length n   22 n  name
//   22+n 2  CRC-16 of the unpacked bytes
// then the packed data, and after the last member a zero byte that ends the archive.
#ifndef YM_TOOLS_LHA_ARCHIVE_H
#define YM_TOOLS_LHA_ARCHIVE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LhaHeader {
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    uint8_t level = 0;
    uint16_t crc = 0;
    std::string name;
    size_t dataOffset = 0; // first byte of the packed data
};

// The member header at the start of bytes when they start the way the engine recognises an
// archive (a non-zero first byte and "-lh5-" at offset 2) and the fixed part of the header
// lies within them; nothing for a plain song.
std::optional<LhaHeader> readLhaHeader(const std::vector<uint8_t>& bytes);

// Unpacks the first member of a level-0 archive whose header was read by readLhaHeader.
// False with a message when the header level is not 0, the member is too large or the
// packed data are unusable. Strict, as an archiver: also when the packed data are cut short
// or the CRC-16 of the result differs from the header's. Lenient, as the engine loads: packed
// data cut short are taken as far as they go and the CRC is not checked.
bool unpackLhaMember(const std::vector<uint8_t>& bytes, const LhaHeader& header, bool strict,
                     std::vector<uint8_t>& out, std::string& error);

#endif

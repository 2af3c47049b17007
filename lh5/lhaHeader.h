// The member header of an LHA archive, the one reader of it: the engine unwraps level-0 "-lh5-"
// members with it, ymtool every member of levels 0 to 2. All fields are little-endian.
//
// Level 0 (the header size s counts the bytes from offset 2 to the end of the header):
//   0  s        1  checksum of bytes 2 .. s + 1     2  method, five characters ("-lh5-")
//   7  packed size      11  unpacked size     15  MS-DOS time (time low, date high)
//   19 attribute        20  level (0)         21  name length n      22  name
//   22 + n  CRC-16 of the unpacked bytes
//   24 + n  an extended area up to s + 2, when an archiver adds one: an OS id and its data
//           (LHA for Unix: "U", a version byte, Unix time, mode, uid and gid; OS-9: "K" and
//           its attributes)
//   s + 2   the packed data
// Level 1: as level 0 up to the CRC, then an OS id and, at s, the size of the first extended
// header; the extended headers follow the base header (s + 2 bytes) and the packed size counts
// them together with the packed data.
// Level 2: 0 the whole header's size (16 bits), 2 method, 7 packed size, 11 unpacked size,
// 15 Unix time, 19 reserved, 20 level (2), 21 CRC-16, 23 OS id, 24 the size of the first
// extended header; the packed data start at the whole header's size.
// An extended header is a type byte, its data and the 16-bit size of the next one (0 ends
// them), its own size counting all three. Type 1 holds the name, type 2 the folder (parts
// separated by 0xFF), type 0x50 a Unix mode, type 0x54 a Unix time; the others are skipped.
// A size byte of 0 where a header would start is the archive's end mark.
#ifndef YM_LH5_LHAHEADER_H
#define YM_LH5_LHAHEADER_H

#include <stddef.h>

#include "ymTypes.h"

namespace ym {

struct LhaHeader {
    char method[5];
    ymu8 level;
    ymu8 attribute;
    ymu8 osId;          // 0 when the header names none
    ymu16 crc;          // of the unpacked bytes
    ymu32 packedSize;   // of the packed data alone, as the header declares it
    ymu32 unpackedSize;
    ymu32 dosTime;      // levels 0 and 1: MS-DOS date and time of the member, local time
    bool hasUnixTime;
    ymu32 unixTime;     // seconds since 1970 (level 2, or an extended area or header)
    bool hasUnixMode;
    ymu16 unixMode;     // file type and permissions (an extended area, or header 0x50)
    // The name and the folder as stored, pointing into the header's bytes.
    const ymu8* name;
    size_t nameLength;
    const ymu8* folder;
    size_t folderLength;
    size_t dataOffset;  // from the start of the header: where the packed data begin
};

enum class LhaRead {
    ok,
    end,            // no byte, or a size byte of 0: the end of the archive
    truncated,      // the bytes end before the header does
    badSize,        // a size field is smaller than what it must hold
    levelTooHigh,   // a level above the caller's highest
};

// Whether the size bytes at p start as a member of the method (five characters) does: a size
// byte that is not 0 and the method at offset 2.
bool startsLhaMember(const ymu8* p, size_t size, const char* method);

// Reads the header at the start of the size bytes at p, of a level no higher than maxLevel
// (0 to 2). The fixed fields up to the name length (22 bytes) are read first, so that the
// method and the level are set for every result but end and a truncation before them.
LhaRead readLhaHeader(const ymu8* p, size_t size, ymu8 maxLevel, LhaHeader& header);

// The fixed fields that every level has: 22 bytes.
enum : size_t { lhaFixedHeaderSize = 22 };

} // namespace ym

#endif

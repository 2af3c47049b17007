// The LHA archives ymtool reads: every member, headers of levels 0 to 2 (lh5/lhaHeader.h reads
// them, as the engine does), stored (-lh0-) or packed with -lh5-, -lh6- or -lh7-. The engine
// itself loads only the first member of a level-0 -lh5- archive; ymtool unpacks the others
// and hands the member's bytes to the engine. Unlike the engine's loading, unpacking here is
// strict, as an archiver's: packed data cut short and a CRC-16 that differs are errors.
#ifndef YM_TOOLS_LHA_ARCHIVE_H
#define YM_TOOLS_LHA_ARCHIVE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lh5/lhaHeader.h"

struct ArchiveMember {
    ym::LhaHeader header;   // name and folder point into the archive's bytes
    std::string method;     // "-lh5-"
    std::string path;       // folder and name joined by '/', the bytes as stored
    size_t offset = 0;      // of the header in the archive
    bool isFolder() const { return method == "-lhd-" && !isSymbolicLink(); }
    // LHA for Unix stores a link as a -lhd- member named "link|target" of the link's mode;
    // ymtool extracts no link (it could lead out of the folder).
    bool isSymbolicLink() const
    {
        return method == "-lhd-" && header.hasUnixMode && (header.unixMode & 0170000) == 0120000;
    }
};

// The bytes isLhaArchive needs.
const size_t lhaSignatureSize = ym::lhaFixedHeaderSize;

// Whether bytes start as an LHA archive: a member header with a method "-xxx-" of five
// characters. A song file never does.
bool isLhaArchive(const std::vector<uint8_t>& bytes);

// The members of an archive, in order, up to its end mark (or the end of the bytes). False
// with a message when a header is broken or of a level above 2; members holds those before.
bool listArchive(const std::vector<uint8_t>& bytes, std::vector<ArchiveMember>& members,
                 std::string& error);

// Whether ymtool can unpack the member's method.
bool isSupportedMethod(const std::string& method);

// The default of the largest member ymtool unpacks: the header's unpacked size is checked
// against it before anything is written.
const uint64_t defaultMaxMemberSize = uint64_t(256) << 20;

// "256 MiB", or "1000 bytes": a limit in messages.
std::string byteSizeText(uint64_t bytes);

// Receives the unpacked bytes in order, a piece at a time; false stops the unpacking (the
// sink has said why in its own error).
using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;

// Unpacks a member of the archive, handing its bytes to sink as they are decoded, and checks
// its CRC-16 at the end. False with a message: a method not supported, a declared size above
// maxSize, packed data cut short or broken, a CRC that differs, or the sink's refusal (error
// is then left empty).
bool unpackMember(const std::vector<uint8_t>& archive, const ArchiveMember& member,
                  uint64_t maxSize, const ByteSink& sink, std::string& error);

// The same into memory.
bool unpackMember(const std::vector<uint8_t>& archive, const ArchiveMember& member,
                  uint64_t maxSize, std::vector<uint8_t>& out, std::string& error);

#endif

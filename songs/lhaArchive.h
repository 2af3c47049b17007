// The members of an LHA archive: headers of levels 0 to 2, stored (-lh0-) or packed with
// -lh5-, -lh6- or -lh7-. The engine itself loads only the first member of a level-0 -lh5-
// archive; the song layer reads every member of every level and method and hands each song's
// bytes to the engine. Unpacking here is strict, as an archiver's: packed data cut short and a
// CRC-16 that differs are errors.
#ifndef YM_SONGS_LHA_ARCHIVE_H
#define YM_SONGS_LHA_ARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ym {

struct ArchiveMember {
    std::string method;      // "-lh5-"
    std::string path;        // folder and name joined by '/', the bytes as stored
    int level = 0;           // of the member's header
    uint8_t osId = 0;        // 0 when the header names none
    uint16_t crc = 0;        // of the unpacked bytes
    uint64_t packedSize = 0; // as the header declares them
    uint64_t unpackedSize = 0;
    uint32_t dosTime = 0;    // levels 0 and 1: MS-DOS date (high 16 bits) and time, local
    bool hasUnixTime = false;
    uint32_t unixTime = 0;
    bool hasUnixMode = false;
    uint16_t unixMode = 0;
    size_t offset = 0;       // of the header in the archive
    size_t dataOffset = 0;   // of the packed data, from the header's start

    bool isFolder() const { return method == "-lhd-" && !isSymbolicLink(); }
    // LHA for Unix stores a link as a -lhd- member named "link|target" of the link's mode;
    // nothing here extracts a link (it could lead out of the folder).
    bool isSymbolicLink() const
    {
        return method == "-lhd-" && hasUnixMode && (unixMode & 0170000) == 0120000;
    }
};

// The fixed part of a member header, what a reader looks at to tell an archive (isLhaArchive
// needs its first seven bytes only: a header cut short after them is an archive, broken).
inline constexpr size_t lhaSignatureSize = 22;

// Whether bytes start as an LHA archive: a member header with a method "-xxx-" of five
// characters. A song file never does.
bool isLhaArchive(const uint8_t* bytes, size_t size);
inline bool isLhaArchive(const std::vector<uint8_t>& bytes) { return isLhaArchive(bytes.data(), bytes.size()); }

// The members of an archive, in order, up to its end mark (or the end of the bytes). False
// with a message when a header is broken or of a level above 2; members holds those before.
bool listArchive(const std::vector<uint8_t>& bytes, std::vector<ArchiveMember>& members,
                 std::string& error);

// Whether the member's method is one that unpackMember unpacks.
bool isSupportedMethod(const std::string& method);

// Receives the unpacked bytes in order, a piece at a time; false stops the unpacking (the
// sink has said why in its own error).
using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;

// Unpacks a member of the archive, handing its bytes to sink as they are decoded, and checks
// its CRC-16 at the end. False with a message: a method not supported, a declared size above
// limit ("... more than the limit of 256 MiB"), packed data cut short or broken, a CRC that
// differs, or the sink's refusal (error is then left empty).
bool unpackMember(const std::vector<uint8_t>& archive, const ArchiveMember& member,
                  uint64_t limit, const ByteSink& sink, std::string& error);

// The same into memory.
bool unpackMember(const std::vector<uint8_t>& archive, const ArchiveMember& member,
                  uint64_t limit, std::vector<uint8_t>& out, std::string& error);

// A level-0 -lh5- archive of one member named memberName holding size bytes at data, with the
// end mark; timeStamp is the member's MS-DOS date (high 16 bits) and time (low), 1980-01-01
// 00:00 unless given, so that the same bytes always give the same archive. Empty when no such
// header can describe the member: a name longer than 233 bytes, or 4 GiB and more of data.
inline constexpr uint32_t fixedMemberTimeStamp = 0x00210000;
std::vector<uint8_t> packSongArchive(const uint8_t* data, size_t size, const std::string& memberName,
                                     uint32_t timeStamp = fixedMemberTimeStamp);

} // namespace ym

#endif

/*
 * Lists the members of an LHA archive and unpacks them one at a time. listArchive steps from
 * header to header and records where each header and its data lie; unpackMember takes such a
 * record together with the same archive bytes, chooses the copy or a depacker by method, and hands
 * the output to a sink piece by piece. One CRC-16 runs over those pieces and is compared only
 * after the last, so a sink may already hold the whole output when false comes back, and its owner
 * must be ready to discard it.
 */
#include "songs/lhaArchive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "lh5/Lh5Depacker.h"
#include "lh5/Lh5Packer.h"
#include "lh5/crc16.h"
#include "lh5/lhaHeader.h"
#include "songs/songFile.h"
#include "songs/songText.h"

namespace ym {

namespace {

// The folder of an extended header separates its parts with 0xFF and may end with one; names
// of MS-DOS archivers separate them with '\'. Both become '/', as lhasa shows them.
std::string memberPath(const ym::LhaHeader& h)
{
    // Folder bytes "A", 0xFF, "B" and the name "C" give "A/B/C". Without a folder no slash is put
    // in front, so the name stands alone.
    std::string path;
    for (size_t i = 0; i < h.folderLength; i++)
        path += h.folder[i] == 0xFF || h.folder[i] == '\\' ? '/' : char(h.folder[i]);
    if (!path.empty() && path.back() != '/')
        path += '/';
    for (size_t i = 0; i < h.nameLength; i++)
        path += h.name[i] == '\\' ? '/' : char(h.name[i]);
    return path;
}

// Copies a stored member's bytes to the sink.
bool copyStored(const uint8_t* data, uint64_t size, const ByteSink& sink, uint16_t& crc)
{
    // 100000 bytes reach the sink as 65536 and then 34464. The caller must have checked that size
    // bytes are readable at data; with size 0 the sink is not called at all.
    const size_t piece = 1 << 16;
    for (uint64_t done = 0; done < size;) {
        size_t n = size_t(std::min<uint64_t>(piece, size - done));
        crc = ym::crc16(data + done, ymu32(n), crc);
        if (!sink(data + done, n))
            return false;
        done += n;
    }
    return true;
}

// Keeps two failures apart: for broken, unpackMember writes a message; for refused it leaves error
// empty, because the sink has its own.
enum class Depacked { ok, broken, refused };

template <class Depacker>
Depacked depackTo(const uint8_t* data, size_t packedSize, uint64_t size, const ByteSink& sink,
                  uint16_t& crc)
{
    auto depacker = std::make_unique<Depacker>();
    depacker->start(data, yms32(packedSize));
    for (uint64_t done = 0; done < size;) {
        // Asks for a window at most, and for the remainder at the end, so exactly size bytes are
        // produced. Each chunk is summed and handed on before the next one is requested.
        yms32 n = yms32(std::min<uint64_t>(Depacker::windowSize, size - done));
        const uint8_t* chunk = depacker->nextChunk(n);
        if (!chunk)
            return Depacked::broken;
        crc = ym::crc16(chunk, ymu32(n), crc);
        if (!sink(chunk, size_t(n)))
            return Depacked::refused;
        done += uint64_t(n);
    }
    return Depacked::ok;
}

} // namespace

// The public header spells the size as a number instead of including lh5/lhaHeader.h; the build
// stops here if the two ever differ.
static_assert(lhaSignatureSize == lhaFixedHeaderSize, "the signature is the fixed header");

// The size test comes first, so bytes[6] is never read from a shorter input. A zero first byte is
// the archive's end mark rather than a header.
bool isLhaArchive(const uint8_t* bytes, size_t size)
{
    // The method's marks tell: a header cut short after them is an archive, one that
    // listArchive reports as cut short.
    return size >= 7 && bytes[0] != 0 && bytes[2] == '-' && bytes[6] == '-';
}

bool listArchive(const std::vector<uint8_t>& bytes, std::vector<ArchiveMember>& members,
                 std::string& error)
{
    members.clear();
    size_t at = 0;
    while (at < bytes.size()) {
        ArchiveMember m;
        LhaHeader h{};
        m.offset = at;
        // Built before the member is added, hence the + 1: with two members listed, a failure
        // names "the header of member 3".
        const std::string where = members.empty() ? "the archive header"
                                                  : "the header of member " +
                                                        decimalText(members.size() + 1);
        switch (ym::readLhaHeader(bytes.data() + at, bytes.size() - at, 2, h)) {
        case ym::LhaRead::end:
            return true;
        case ym::LhaRead::truncated:
            error = where + " is cut short";
            return false;
        case ym::LhaRead::badSize:
            error = where + " is broken (a size field is too small)";
            return false;
        case ym::LhaRead::levelTooHigh:
            error = "archive header level " + decimalText(h.level) + " is not supported";
            return false;
        case ym::LhaRead::ok:
            break;
        }
        m.method.assign(h.method, sizeof h.method);
        m.path = memberPath(h);
        m.level = h.level;
        m.osId = h.osId;
        m.crc = h.crc;
        m.packedSize = h.packedSize;
        m.unpackedSize = h.unpackedSize;
        m.dosTime = h.dosTime;
        m.hasUnixTime = h.hasUnixTime;
        m.unixTime = h.unixTime;
        m.hasUnixMode = h.hasUnixMode;
        m.unixMode = h.unixMode;
        m.dataOffset = h.dataOffset;
        // Summed in 64 bits and compared with the archive's size before it is narrowed to size_t.
        // A header at 0 with a data offset of 40 and 100 packed bytes puts the next header at 140.
        const uint64_t next = uint64_t(at) + m.dataOffset + m.packedSize;
        members.push_back(std::move(m));
        if (next > bytes.size())
            return true; // the last member's data are cut short: unpacking it says so
        at = size_t(next);
    }
    return true;
}

bool isSupportedMethod(const std::string& method)
{
    return method == "-lh0-" || method == "-lh5-" || method == "-lh6-" || method == "-lh7-";
}

bool unpackMember(const std::vector<uint8_t>& archive, const ArchiveMember& member,
                  uint64_t limit, const ByteSink& sink, std::string& error)
{
    error.clear();
    const ArchiveMember& h = member;
    if (!isSupportedMethod(member.method)) {
        error = "archive method " + member.method + " is not supported";
        return false;
    }
    // Tested before anything is produced. The loops hand out exactly the declared size, so this
    // also bounds what the sink receives.
    if (h.unpackedSize > limit) {
        error = "the member declares " + decimalText(h.unpackedSize) +
                " bytes, more than the limit of " + byteSizeText(limit);
        return false;
    }
    const size_t start = member.offset + h.dataOffset;
    // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that could
    // overflow. In an archive of 100 bytes with start 60, 50 packed bytes exceed the 40 left.
    if (start > archive.size() || h.packedSize > archive.size() - start) {
        error = "the packed data are cut short";
        return false;
    }
    const uint8_t* data = archive.data() + start;
    uint16_t crc = 0;
    Depacked result = Depacked::ok;
    if (member.method == "-lh0-") {
        // copyStored reads unpackedSize bytes, but the range check above covered packedSize; only
        // equal sizes keep the copy inside the archive.
        if (h.packedSize != h.unpackedSize) {
            error = "the stored member's sizes differ";
            return false;
        }
        result = copyStored(data, h.unpackedSize, sink, crc) ? Depacked::ok : Depacked::refused;
    } else if (h.packedSize > uint64_t(INT_MAX)) {
        // depackTo passes the packed size on as yms32, which a larger value would not fit. Stored
        // members are copied with 64-bit counts and have no such bound.
        error = "the packed data are too large";
        return false;
    } else if (member.method == "-lh5-") {
        result = depackTo<Lh5Depacker>(data, size_t(h.packedSize), h.unpackedSize, sink, crc);
    } else if (member.method == "-lh6-") {
        result = depackTo<Lh6Depacker>(data, size_t(h.packedSize), h.unpackedSize, sink, crc);
    } else {
        result = depackTo<Lh7Depacker>(data, size_t(h.packedSize), h.unpackedSize, sink, crc);
    }
    if (result == Depacked::refused)
        return false;
    if (result == Depacked::broken) {
        error = "the packed data are broken";
        return false;
    }
    if (crc != h.crc) {
        error = "CRC-16 of the unpacked member differs from the archive's";
        return false;
    }
    return true;
}

bool unpackMember(const std::vector<uint8_t>& archive, const ArchiveMember& member,
                  uint64_t limit, std::vector<uint8_t>& out, std::string& error)
{
    // Earlier contents are dropped even if unpacking then fails. After a failure out holds
    // whatever was decoded up to it, which is the whole member when only the CRC differs.
    out.clear();
    return unpackMember(archive, member, limit,
                        [&](const uint8_t* data, size_t size) {
                            out.insert(out.end(), data, data + size);
                            return true;
                        },
                        error);
}

std::vector<uint8_t> packSongArchive(const uint8_t* data, size_t size, const std::string& memberName,
                                     uint32_t timeStamp)
{
    return Lh5Packer::packArchive(data, size, memberName, timeStamp);
}

} // namespace ym

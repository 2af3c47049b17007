/*
 * Reads the fixed part of an LHA header into an LhaHeader, then unpacks the member it describes.
 * The caller passes the same bytes to both functions, because dataOffset is a position in them.
 * Only the depacker touches the packed data; the code here checks that sizes and offsets lie
 * within the input first.
 */
#include "lhaArchive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/fieldReaders.h"
#include "lh5/Lh5Depacker.h"
#include "lh5/crc16.h"

namespace {

const size_t fixedHeaderSize = 22; // up to the name

} // namespace

std::optional<LhaHeader> readLhaHeader(const std::vector<uint8_t>& bytes)
{
    // The size test comes first: it makes the fixed offsets up to 21 readable.
    if (bytes.size() < fixedHeaderSize || bytes[0] == 0 || std::memcmp(&bytes[2], "-lh5-", 5) != 0)
        return std::nullopt;
    LhaHeader h;
    h.packedSize = readLe32(&bytes[7]);
    h.unpackedSize = readLe32(&bytes[11]);
    h.level = bytes[20];
    size_t n = bytes[21];
    // The 2 is the CRC after the name: with n = 8 the data start at 22 + 8 + 2 = 32.
    h.dataOffset = fixedHeaderSize + n + 2;
    // Otherwise name and crc keep their defaults and the header is still returned; unpackLhaMember
    // refuses it with a message.
    if (h.level == 0 && bytes.size() >= h.dataOffset) {
        h.name.assign(reinterpret_cast<const char*>(&bytes[fixedHeaderSize]), n);
        h.crc = uint16_t(bytes[fixedHeaderSize + n] | bytes[fixedHeaderSize + n + 1] << 8);
    }
    return h;
}

bool unpackLhaMember(const std::vector<uint8_t>& bytes, const LhaHeader& header, bool strict,
                     std::vector<uint8_t>& out, std::string& error)
{
    if (header.level != 0) {
        error = "LHARC Header must be 0 !";
        return false;
    }
    if (bytes.size() < header.dataOffset) {
        error = "the archive header is cut short";
        return false;
    }
    if (header.unpackedSize > uint32_t(INT32_MAX)) {
        error = "the member is too large";
        return false;
    }
    // Cannot wrap below zero, as dataOffset was checked above.
    size_t available = bytes.size() - header.dataOffset;
    size_t packedSize = header.packedSize;
    if (packedSize > available) {
        if (strict) {
            error = "the packed data are cut short";
            return false;
        }
        packedSize = available;
    }
    // The depacker takes signed 32-bit sizes.
    packedSize = std::min<size_t>(packedSize, INT32_MAX);
    out.assign(header.unpackedSize, 0);
    auto depacker = std::make_unique<ym::Lh5Depacker>();
    if (!depacker->depack(bytes.data() + header.dataOffset, yms32(packedSize), out.data(),
                          yms32(out.size()))) {
        error = "LH5 Depacking Error !";
        return false;
    }
    if (strict && ym::crc16(out.data(), ymu32(out.size())) != header.crc) {
        error = "CRC-16 of the unpacked member differs from the archive's";
        return false;
    }
    return true;
}

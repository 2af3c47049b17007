// The member of the archive files the LH5 benchmarks keep between runs, read with the engine's
// header reader.
#ifndef YM_BENCH_ARCHIVE_MEMBER_H
#define YM_BENCH_ARCHIVE_MEMBER_H

#include <optional>
#include <vector>

#include "lh5/lhaHeader.h"

// The level-0 header at the start of archive, when the packed data it declares are all there.
inline std::optional<ym::LhaHeader> firstMember(const std::vector<ymu8>& archive)
{
    ym::LhaHeader h;
    if (ym::readLhaHeader(archive.data(), archive.size(), 0, h) != ym::LhaRead::ok ||
        h.dataOffset + h.packedSize > archive.size())
        return std::nullopt;
    return h;
}

#endif

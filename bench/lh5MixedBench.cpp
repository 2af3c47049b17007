// Unpacking speed of the LH5 depacker (MB/s of output) on mixed data: register planes as an
// interleaved song keeps them, English-like text and random bytes, a third each, and on each
// kind alone.
//
// Each archive is packed once by our packer and kept in YM_LH5_MIXED_DIR (default: the working
// directory) as lh5Mixed-KIND.lzh, so that scripts/bench-lhasa.sh can unpack exactly the same
// bytes with lhasa in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/archiveMember.h"
#include "lh5/Lh5Depacker.h"
#include "lh5/Lh5Packer.h"

namespace {

using Bytes = std::vector<ymu8>;

constexpr size_t partSize = 2000000;   // bytes of each kind in the mixed archive

// 16 register planes of a made-up song: notes held for a few frames, volumes that decay,
// noise and envelope bytes that change now and then, patterns that come back transposed.
Bytes registerPlanes(std::mt19937& rng, size_t size)
{
    const size_t frames = size / 16;
    Bytes rows(frames * 16);
    std::vector<Bytes> patterns(12, Bytes(32 * 16));
    for (Bytes& p : patterns) {
        ymu16 note[3] = {ymu16(100 + rng() % 900), ymu16(60 + rng() % 400), ymu16(30 + rng() % 200)};
        for (size_t f = 0; f < 32; f++) {
            ymu8* row = &p[f * 16];
            for (int c = 0; c < 3; c++) {
                if (f % 4 == 0 && rng() % 2)
                    note[c] = ymu16(60 + rng() % 1500);
                row[2 * c] = ymu8(note[c]);
                row[2 * c + 1] = ymu8(note[c] >> 8);
                row[8 + c] = ymu8(15 - f % 4 * 3);
            }
            row[6] = ymu8(rng() % 32);
            row[7] = ymu8(0x38 ^ (rng() % 8));
            row[11] = ymu8(rng() % 4 * 16);
            row[13] = f == 0 ? ymu8(rng() % 16) : 0xFF;
        }
    }
    for (size_t f = 0; f < frames; f += 32) {
        const Bytes& p = patterns[rng() % patterns.size()];
        for (size_t k = 0; k < 32 && f + k < frames; k++)
            memcpy(&rows[(f + k) * 16], &p[k * 16], 16);
    }
    Bytes planes(size, 0);
    for (size_t f = 0; f < frames; f++)
        for (size_t r = 0; r < 16; r++)
            planes[r * frames + f] = rows[f * 16 + r];
    return planes;
}

// Sentences of a vocabulary of a few hundred words made of random letters.
Bytes text(std::mt19937& rng, size_t size)
{
    std::vector<std::string> words(300);
    for (std::string& w : words) {
        size_t n = 2 + rng() % 8;
        for (size_t i = 0; i < n; i++)
            w += char('a' + rng() % 26);
    }
    Bytes b;
    b.reserve(size + 16);
    while (b.size() < size) {
        size_t n = 4 + rng() % 12;
        for (size_t i = 0; i < n; i++) {
            // Frequent words come up far more often, as in a real text.
            const std::string& w = words[(rng() % 300) * (rng() % 300) / 300];
            b.insert(b.end(), w.begin(), w.end());
            b.push_back(i + 1 < n ? ' ' : '.');
        }
        b.push_back(rng() % 4 ? ' ' : '\n');
    }
    b.resize(size);
    return b;
}

Bytes randomBytes(std::mt19937& rng, size_t size)
{
    Bytes b(size);
    for (ymu8& x : b)
        x = ymu8(rng());
    return b;
}

Bytes dataOf(const std::string& kind)
{
    std::mt19937 rng(1773400);
    if (kind == "planes")
        return registerPlanes(rng, partSize);
    if (kind == "text")
        return text(rng, partSize);
    if (kind == "random")
        return randomBytes(rng, partSize);
    Bytes mixed = registerPlanes(rng, partSize);
    Bytes t = text(rng, partSize);
    Bytes r = randomBytes(rng, partSize);
    mixed.insert(mixed.end(), t.begin(), t.end());
    mixed.insert(mixed.end(), r.begin(), r.end());
    return mixed;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Archive {
    Bytes bytes;     // the whole archive file
    Bytes data;      // what it unpacks to
    size_t packedOffset = 0;
    size_t packedSize = 0;
};

// The kept archive of a kind when it holds exactly its data, else packed anew and kept.
const Archive& archiveOf(const std::string& kind)
{
    static std::map<std::string, Archive> archives;
    auto found = archives.find(kind);
    if (found != archives.end())
        return found->second;
    const char* dir = getenv("YM_LH5_MIXED_DIR");
    const std::string path = std::string(dir && *dir ? dir : ".") + "/lh5Mixed-" + kind + ".lzh";
    Archive a;
    a.data = dataOf(kind);
    a.bytes = readFile(path);
    auto holds = [&a] {
        std::optional<ym::LhaHeader> member = firstMember(a.bytes);
        if (!member || member->unpackedSize != a.data.size())
            return false;
        Bytes out(a.data.size());
        auto d = std::make_unique<ym::Lh5Depacker>();
        return d->depack(&a.bytes[member->dataOffset], yms32(member->packedSize), out.data(),
                         yms32(out.size())) && out == a.data;
    };
    if (!holds()) {
        a.bytes = ym::Lh5Packer::packArchive(a.data.data(), a.data.size(), kind + ".bin");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(a.bytes.data()), std::streamsize(a.bytes.size()));
    }
    const ym::LhaHeader member = *firstMember(a.bytes);
    a.packedOffset = member.dataOffset;
    a.packedSize = member.packedSize;
    return archives.emplace(kind, std::move(a)).first->second;
}

void unpack(benchmark::State& state, const std::string& kind)
{
    const Archive& a = archiveOf(kind);
    Bytes out(a.data.size());
    auto depacker = std::make_unique<ym::Lh5Depacker>();
    for (auto _ : state) {
        bool ok = depacker->depack(&a.bytes[a.packedOffset], yms32(a.packedSize), out.data(),
                                   yms32(out.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    if (out != a.data)
        state.SkipWithError("the archive did not unpack to its data");
    state.SetBytesProcessed(yms64(state.iterations()) * yms64(out.size()));
    state.counters["packedBytes"] = double(a.packedSize);
}

} // namespace

BENCHMARK_CAPTURE(unpack, mixed, std::string("mixed"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unpack, planes, std::string("planes"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unpack, text, std::string("text"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(unpack, random, std::string("random"))->Unit(benchmark::kMillisecond);

// Throughput of the LH5 depacker (MB/s of output) on a large archive of register-like data, and
// of the packer on a song-sized block.
//
// The data are register frames of a made-up song (patterns of notes, volume decays, envelope
// and noise changes, repeated with variations), stored as 16 planes as an interleaved song
// file keeps them. The archive is packed once by our packer and kept in the file named by
// YM_LH5_BENCH_ARCHIVE (default lh5Bench.lzh in the working directory), so that
// scripts/bench-lhasa.sh can run another unpacker on exactly the same bytes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <fstream>
#include <iterator>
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

constexpr size_t benchFrames = 1500000; // 16 bytes each: 24 MB of output

Bytes registerPlanes(size_t frames)
{
    std::mt19937 rng(2149);
    // Eight patterns of 64 frames: a note period and a volume envelope per channel.
    struct Step {
        ymu16 period[3];
        ymu8 volume[3];
        ymu8 noise;
    };
    std::vector<std::vector<Step>> patterns(8, std::vector<Step>(64));
    for (auto& pattern : patterns) {
        ymu16 note[3] = {ymu16(200 + rng() % 800), ymu16(100 + rng() % 400), ymu16(50 + rng() % 200)};
        for (size_t f = 0; f < pattern.size(); f++) {
            for (int c = 0; c < 3; c++) {
                if (f % 8 == 0 && rng() % 3 == 0)
                    note[c] = ymu16(note[c] * (rng() % 2 ? 3 : 4) / (rng() % 2 ? 2 : 3) % 4000 + 30);
                pattern[f].period[c] = note[c];
                pattern[f].volume[c] = ymu8(15 - (f % 8) * 2 > 0 ? 15 - (f % 8) : 0);
            }
            pattern[f].noise = ymu8(rng() % 32);
        }
    }
    Bytes planes(frames * 16);
    size_t frame = 0;
    while (frame < frames) {
        const auto& pattern = patterns[rng() % patterns.size()];
        const int transpose = int(rng() % 3);
        const ymu8 envelope = ymu8(rng() % 16);
        for (size_t f = 0; f < pattern.size() && frame < frames; f++, frame++) {
            const Step& s = pattern[f];
            ymu8 row[16] = {};
            for (int c = 0; c < 3; c++) {
                ymu16 period = ymu16(s.period[c] >> transpose);
                row[2 * c] = ymu8(period);
                row[2 * c + 1] = ymu8(period >> 8 & 0x0F);
                row[8 + c] = s.volume[c];
            }
            row[6] = s.noise;
            row[7] = 0x38;
            row[11] = ymu8(f * 3);
            row[12] = 0;
            row[13] = f == 0 ? envelope : 0xFF;
            for (int r = 0; r < 16; r++)
                planes[size_t(r) * frames + frame] = row[r];
        }
    }
    return planes;
}

struct BenchArchive {
    Bytes archive;
    const ymu8* packed = nullptr;
    size_t packedSize = 0;
    size_t unpackedSize = 0;
};

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The archive of the kept file when it holds the benchmark's data, else packed anew and kept.
const BenchArchive& benchArchive()
{
    static const BenchArchive made = [] {
        const char* env = getenv("YM_LH5_BENCH_ARCHIVE");
        const std::string path = env && *env ? env : "lh5Bench.lzh";
        BenchArchive a;
        a.archive = readFile(path);
        const size_t wanted = benchFrames * 16;
        std::optional<ym::LhaHeader> member = firstMember(a.archive);
        if (!member || member->unpackedSize != wanted) {
            Bytes data = registerPlanes(benchFrames);
            a.archive = ym::Lh5Packer::packArchive(data.data(), data.size(), "bench.ym");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(a.archive.data()), std::streamsize(a.archive.size()));
            member = firstMember(a.archive);
        }
        a.packed = &a.archive[member->dataOffset];
        a.packedSize = member->packedSize;
        a.unpackedSize = member->unpackedSize;
        return a;
    }();
    return made;
}

void unpackLargeArchive(benchmark::State& state)
{
    const BenchArchive& a = benchArchive();
    Bytes output(a.unpackedSize);
    auto depacker = std::make_unique<ym::Lh5Depacker>();
    for (auto _ : state) {
        bool ok = depacker->depack(a.packed, int(a.packedSize), output.data(), int(output.size()));
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
        if (!ok)
            state.SkipWithError("depacking failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.unpackedSize));
    state.counters["packedBytes"] = double(a.packedSize);
}
BENCHMARK(unpackLargeArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void packSongSizedBlock(benchmark::State& state)
{
    const Bytes data = registerPlanes(16384); // 256 KiB, the size of a long song
    for (auto _ : state) {
        Bytes stream = ym::Lh5Packer::packStream(data.data(), data.size());
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}
BENCHMARK(packSongSizedBlock)->Unit(benchmark::kMillisecond);

} // namespace

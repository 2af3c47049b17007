// The archive CRC-16 on one core: the engine's crc16 beside the straightforward forms of the
// same CRC (one table a byte, and bit by bit), over the built-in song's size (240 KiB) and the
// largest song an archive may unpack to (8 MiB), to tell whether its fast path saves a load
// time a caller could feel. Each form is checked against the engine's before it is timed.
#include <benchmark/benchmark.h>

#include <vector>

#include "lh5/crc16.h"
#include "ymTypes.h"

namespace {

std::vector<ymu8> block(size_t size)
{
    std::vector<ymu8> b(size);
    ymu32 x = 12345;
    for (ymu8& v : b) {
        x = x * 1103515245u + 12345u;
        v = ymu8(x >> 24);
    }
    return b;
}

// Reflected polynomial 0xA001, one bit at a time.
ymu16 plainCrc16(const ymu8* data, size_t size)
{
    ymu16 crc = 0;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++)
            crc = ymu16((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// One 256-entry table, one byte at a time: the usual straightforward form.
ymu16 tableCrc16(const ymu8* data, size_t size)
{
    static const std::vector<ymu16> table = [] {
        std::vector<ymu16> t(256);
        for (int b = 0; b < 256; b++) {
            ymu16 crc = ymu16(b);
            for (int k = 0; k < 8; k++)
                crc = ymu16((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
            t[size_t(b)] = crc;
        }
        return t;
    }();
    ymu16 crc = 0;
    for (size_t i = 0; i < size; i++)
        crc = ymu16((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
    return crc;
}

template <ymu16 (*form)(const ymu8*, size_t)>
void otherCrc(benchmark::State& state)
{
    const std::vector<ymu8> b = block(size_t(state.range(0)));
    if (form(b.data(), b.size()) != ym::crc16(b.data(), ymu32(b.size()))) {
        state.SkipWithError("the two forms differ");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(form(b.data(), b.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void engineCrc(benchmark::State& state)
{
    const std::vector<ymu8> b = block(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ym::crc16(b.data(), ymu32(b.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(engineCrc)->Name("Crc16/Engine")->Arg(240 << 10)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(otherCrc<tableCrc16>)->Name("Crc16/OneTable")->Arg(240 << 10)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(otherCrc<plainCrc16>)->Name("Crc16/BitByBit")->Arg(240 << 10)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);

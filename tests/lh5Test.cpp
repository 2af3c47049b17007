// The LH5 depacker on raw streams (no archive around them), and the packer's round trips.
//
// Hand-made streams use small complete codes so that every bit can be read off the test: a
// fixed code-length code (lengths 0 to 3 and long zero runs) carries the literal lengths, and
// the literal and distance codes are listed as symbol and length.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lh5/Lh5Depacker.h"
#include "lh5/Lh5Packer.h"
#include "lh5/crc16.h"
#include "lh5/huffmanLengths.h"
#include "lh5/lhaHeader.h"
#include "support/testPaths.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;
using Lengths = std::map<yms32, yms32>; // symbol -> code length

class BitStream {
public:
    void put(ymu32 value, yms32 bits)
    {
        for (yms32 b = bits - 1; b >= 0; b--) {
            if (count % 8 == 0)
                bytes.push_back(0);
            if ((value >> b) & 1)
                bytes.back() |= ymu8(0x80 >> (count % 8));
            count++;
        }
    }
    Bytes bytes;

private:
    size_t count = 0;
};

// Canonical codes of the method: by length, then by symbol.
std::map<yms32, ymu32> canonical(const Lengths& lengths)
{
    std::map<yms32, ymu32> codes;
    ymu32 code = 0;
    for (yms32 len = 1; len <= 16; len++) {
        for (const auto& [symbol, l] : lengths) {
            if (l == len)
                codes[symbol] = code++;
        }
        code <<= 1;
    }
    return codes;
}

// Writes blocks field by field.
class StreamWriter {
public:
    BitStream out;

    void blockSize(ymu32 symbols) { out.put(symbols, 16); }

    // A small code's lengths (3 bits for 0..6, unary above), count field first.
    void auxLengths(const std::vector<yms32>& lengths, yms32 countBits, bool special)
    {
        out.put(ymu32(lengths.size()), countBits);
        for (size_t i = 0; i < lengths.size(); i++) {
            yms32 len = lengths[i];
            if (len < 7)
                out.put(ymu32(len), 3);
            else
                out.put(((1u << (len - 4)) - 1) << 1, len - 3);
            if (special && i == 2)
                out.put(0, 2);
        }
    }
    void singleSymbol(ymu32 symbol, yms32 countBits)
    {
        out.put(0, countBits);
        out.put(symbol, countBits);
    }

    // The code-length code used with literalLengths: zero runs of 20 and more (symbol 2) and
    // single zeros (symbol 0) cost 2 bits, lengths 1 (symbol 3) 2 bits, 2 and 3 (symbols 4, 5)
    // 3 bits.
    void fixedCodeLengthCode() { auxLengths({2, 0, 2, 2, 3, 3}, 5, true); }

    void literalLengths(const Lengths& lengths)
    {
        static const std::map<yms32, std::pair<ymu32, yms32>> lengthCode = {
            {0, {0b00, 2}}, {2, {0b01, 2}}, {3, {0b10, 2}}, {4, {0b110, 3}}, {5, {0b111, 3}}};
        auto code = [&](yms32 s) { out.put(lengthCode.at(s).first, lengthCode.at(s).second); };
        yms32 n = lengths.rbegin()->first + 1;
        out.put(ymu32(n), 9);
        for (yms32 i = 0; i < n;) {
            auto it = lengths.find(i);
            if (it != lengths.end()) {
                code(it->second + 2);
                i++;
                continue;
            }
            yms32 zeros = 0;
            while (i + zeros < n && !lengths.count(i + zeros))
                zeros++;
            if (zeros >= 20) {
                code(2);
                out.put(ymu32(zeros - 20), 9);
            } else {
                for (yms32 z = 0; z < zeros; z++)
                    code(0);
            }
            i += zeros;
        }
    }

    // A whole block header with the given literal code and distance code (empty: single
    // symbol 0).
    void header(ymu32 symbols, const Lengths& literals, const std::vector<yms32>& distances)
    {
        blockSize(symbols);
        fixedCodeLengthCode();
        literalLengths(literals);
        literalCodes = canonical(literals);
        if (distances.empty()) {
            singleSymbol(0, 4);
            distanceCodes.clear();
        } else {
            auxLengths(distances, 4, false);
            Lengths d;
            for (size_t i = 0; i < distances.size(); i++) {
                if (distances[i])
                    d[yms32(i)] = distances[i];
            }
            distanceCodes = canonical(d);
            distanceLengths = d;
        }
        literalLengthsOf = literals;
    }
    void literal(ymu8 byte) { out.put(literalCodes.at(byte), literalLengthsOf.at(byte)); }
    void match(yms32 length, yms32 distance)
    {
        out.put(literalCodes.at(length + 253), literalLengthsOf.at(length + 253));
        ymu32 d = ymu32(distance - 1);
        yms32 c = 0;
        while ((d >> c) != 0)
            c++;
        if (!distanceCodes.empty())
            out.put(distanceCodes.at(c), distanceLengths.at(c));
        if (c > 1)
            out.put(d - (1u << (c - 1)), c - 1);
    }

private:
    std::map<yms32, ymu32> literalCodes, distanceCodes;
    Lengths literalLengthsOf, distanceLengths;
};

struct DepackResult {
    bool ok;
    Bytes output;
};

DepackResult depack(const Bytes& stream, size_t outputSize)
{
    auto depacker = std::make_unique<ym::Lh5Depacker>();
    DepackResult r{false, Bytes(outputSize, 0xEE)};
    r.ok = depacker->depack(stream.data(), yms32(stream.size()), r.output.data(),
                            yms32(outputSize));
    return r;
}

Bytes repeated(const std::string& pattern, size_t size)
{
    Bytes b(size);
    for (size_t i = 0; i < size; i++)
        b[i] = ymu8(pattern[i % pattern.size()]);
    return b;
}

// ---- Raw streams ----------------------------------------------------------------------------

// A literal code whose count field is 0 has one symbol that costs no bits; a block that
// announces 0 symbols keeps its codes for the rest of the output. A header alone then yields
// any number of bytes, in one chunk or several.
TEST(Lh5Stream, SingleSymbolCodeYieldsAnyLength)
{
    for (size_t size : {size_t(0), size_t(1), size_t(8192), size_t(8193), size_t(70000)}) {
        StreamWriter w;
        w.blockSize(0);
        w.singleSymbol(0, 5);
        w.singleSymbol('Q', 9);
        w.singleSymbol(0, 4);
        DepackResult r = depack(w.out.bytes, size);
        EXPECT_TRUE(r.ok) << size;
        EXPECT_EQ(r.output, Bytes(size, 'Q')) << size;
    }
}

// Matches copy one byte at a time, so a distance shorter than the length repeats what the
// match has just written; a match cut by the end of an 8192-byte chunk goes on in the next;
// distance 8192 reaches exactly one window back into the previous chunk.
TEST(Lh5Stream, MatchesCopyFromTheWindow)
{
    struct Case {
        const char* name;
        std::function<void(StreamWriter&)> write;
        Bytes expected;
    };
    Bytes oneWindowBack = Bytes(1, 'b');
    oneWindowBack.insert(oneWindowBack.end(), 8191, 'a');
    oneWindowBack.insert(oneWindowBack.end(), {'b', 'a', 'a'});
    const Case cases[] = {
        {"length 256 at distance 1",
         [](StreamWriter& w) {
             w.header(2, {{'a', 1}, {509, 1}}, {});
             w.literal('a');
             w.match(256, 1);
         },
         Bytes(257, 'a')},
        {"matches across the chunk boundary",
         [](StreamWriter& w) {
             w.header(34, {{'a', 2}, {'b', 2}, {509, 1}}, {0, 1, 1});
             w.literal('a');
             w.literal('b');
             for (int i = 0; i < 32; i++)
                 w.match(256, 2);
         },
         repeated("ab", 8194)},
        {"distance 8192",
         [](StreamWriter& w) {
             Lengths lit = {{'a', 2}, {'b', 2}, {256, 2}, {507, 3}, {509, 3}};
             std::vector<yms32> dist(14, 0);
             dist[0] = 1;
             dist[13] = 1;
             w.header(35, lit, dist);
             w.literal('b');
             w.literal('a');
             w.match(254, 1);
             for (int i = 0; i < 31; i++)
                 w.match(256, 1);
             w.match(3, 8192);
         },
         oneWindowBack},
    };
    for (const Case& c : cases) {
        StreamWriter w;
        c.write(w);
        DepackResult r = depack(w.out.bytes, c.expected.size());
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.output, c.expected) << c.name;
    }
}

// Packed data that end early are no error: the stream goes on with zero bits, here the code
// of 'a'.
TEST(Lh5Stream, DataThatEndEarlyReadAsZeroBits)
{
    StreamWriter w;
    w.header(1000, {{'a', 1}, {'b', 1}}, {});
    for (int i = 0; i < 4; i++)
        w.literal('b');
    DepackResult r = depack(w.out.bytes, 20);
    EXPECT_TRUE(r.ok);
    Bytes expected(4, 'b');
    expected.insert(expected.end(), 16, 'a');
    EXPECT_EQ(r.output, expected);
}

// Lengths that are all 0 build nothing and leave the tables as they were: on a new depacker
// that is cleared tables, whose one symbol is byte 0 and costs no bits.
TEST(Lh5Stream, AllZeroLengthsUseTheClearedTables)
{
    StreamWriter w;
    w.blockSize(0);
    w.fixedCodeLengthCode();
    w.out.put(5, 9);
    for (int i = 0; i < 5; i++)
        w.out.put(0b00, 2); // five single zero lengths
    w.singleSymbol(0, 4);
    DepackResult r = depack(w.out.bytes, 300);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.output, Bytes(300, 0));
}

// Blocks whose codes are unusable or that break the limits of a valid stream fail the
// depacking before any byte of their chunk is written.
TEST(Lh5Stream, UnusableBlocksFail)
{
    struct Case {
        const char* name;
        std::function<void(StreamWriter&)> write;
    };
    const Case cases[] = {
        {"over-full literal code",
         [](StreamWriter& w) { w.header(1, {{'a', 1}, {'b', 1}, {'c', 1}}, {}); }},
        // Four codes of 1 bit sum to twice the code space: 0 in 16 bits, still over-full.
        {"over-full by a multiple of 65536",
         [](StreamWriter& w) { w.header(1, {{'a', 1}, {'b', 1}, {'c', 1}, {'d', 1}}, {}); }},
        {"under-full literal code", [](StreamWriter& w) { w.header(1, {{'a', 2}}, {}); }},
        {"under-full distance code",
         [](StreamWriter& w) { w.header(1, {{'a', 1}, {'b', 1}}, {0, 1}); }},
        {"code-length symbol outside its alphabet",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.singleSymbol(19, 5);
         }},
        {"literal symbol outside its alphabet",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.singleSymbol(0, 5);
             w.singleSymbol(510, 9);
         }},
        {"distance symbol outside its alphabet",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.singleSymbol(0, 5);
             w.singleSymbol('a', 9);
             w.singleSymbol(14, 4);
         }},
        {"20 code-length lengths",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.auxLengths(std::vector<yms32>(20, 0), 5, true);
         }},
        {"code length 17",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.auxLengths({17, 1}, 5, true);
         }},
        {"511 literal lengths",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.fixedCodeLengthCode();
             w.out.put(511, 9);
         }},
        {"zero run past the literal lengths",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.fixedCodeLengthCode();
             w.out.put(510, 9);
             w.out.put(0b10, 2); // length 1 for symbol 0
             w.out.put(0b01, 2); // a zero run of 20 + 500 from symbol 1
             w.out.put(500, 9);
         }},
        {"15 distance lengths",
         [](StreamWriter& w) {
             w.blockSize(1);
             w.singleSymbol(0, 5);
             w.singleSymbol('a', 9);
             w.auxLengths(std::vector<yms32>(15, 4), 4, false);
         }},
    };
    for (const Case& c : cases) {
        StreamWriter w;
        c.write(w);
        DepackResult r = depack(w.out.bytes, 100);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.output, Bytes(100, 0xEE)) << c.name;
    }
}

// A bad block after good ones fails the depacking; the chunks before it were written.
TEST(Lh5Stream, BadLaterBlockFailsAfterGoodChunks)
{
    StreamWriter w;
    w.header(1, {{'a', 1}, {509, 1}}, {});
    w.literal('a');
    w.header(32, {{'a', 1}, {509, 1}}, {});
    for (int i = 0; i < 32; i++)
        w.match(256, 1);
    w.header(1, {{'a', 1}, {'b', 1}, {'c', 1}}, {});
    DepackResult r = depack(w.out.bytes, 9000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Bytes(r.output.begin(), r.output.begin() + 8192), Bytes(8192, 'a'));
    EXPECT_EQ(r.output[8192], 0xEE);
}

// ---- Packer ---------------------------------------------------------------------------------

Bytes randomBytes(size_t size, ymu32 seed, ymu32 range = 256)
{
    std::mt19937 rng(seed);
    Bytes b(size);
    for (ymu8& x : b)
        x = ymu8(rng() % range);
    return b;
}

// Register-like data: a few slowly changing values with occasional jumps.
Bytes registerLike(size_t size, ymu32 seed)
{
    std::mt19937 rng(seed);
    Bytes b(size);
    ymu8 value = 0;
    for (size_t i = 0; i < size; i++) {
        if (rng() % 16 == 0)
            value = ymu8(value + rng() % 5 - 2);
        if (rng() % 997 == 0)
            value = ymu8(rng());
        b[i] = value;
    }
    return b;
}

struct PackCase {
    const char* name;
    Bytes data;
};

// Small enough to pack in a moment, each showing one thing the packer must get right.
std::vector<PackCase> packCases()
{
    // Sixteen values: short matches nearby, the long one a whole window back.
    Bytes periodic = randomBytes(8192, 7, 16);
    Bytes window2 = periodic;
    window2.insert(window2.end(), periodic.begin(), periodic.end());
    Bytes mixed = randomBytes(3000, 3);
    Bytes slow = registerLike(6000, 4);
    mixed.insert(mixed.end(), slow.begin(), slow.end());
    mixed.insert(mixed.end(), 7000, 0x55);
    Bytes allValues(256 * 40);
    for (size_t i = 0; i < allValues.size(); i++)
        allValues[i] = ymu8(i * 7 + i / 256);
    return {
        {"empty", {}},
        {"one byte", {0x42}},
        {"three bytes", {1, 2, 3}},
        {"one window", repeated("window", 8192)},
        {"one window and a byte", repeated("window", 8193)},
        {"long run", Bytes(200000, 0)},
        // More literals than a block's 16-bit symbol count holds.
        {"random, more than one block", randomBytes(70000, 1)},
        {"few byte values", randomBytes(8000, 2, 4)},
        {"repeats one window back", window2},
        {"every byte value", allValues},
        {"register-like", registerLike(20000, 5)},
        {"random, repeats and a run", mixed},
    };
}

// Each case with its stream, packed once for the whole test program.
struct Packed {
    const PackCase* source;
    Bytes stream;
};

const std::vector<Packed>& packedCases()
{
    static const std::vector<PackCase> cases = packCases();
    static const std::vector<Packed> packed = [] {
        std::vector<Packed> p;
        for (const PackCase& c : cases)
            p.push_back({&c, ym::Lh5Packer::packStream(c.data.data(), c.data.size())});
        return p;
    }();
    return packed;
}

TEST(Lh5Packer, StreamsUnpackToTheirData)
{
    for (const Packed& p : packedCases()) {
        const PackCase& c = *p.source;
        const Bytes& stream = p.stream;
        DepackResult r = depack(stream, c.data.size());
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_TRUE(r.output == c.data) << c.name;
    }
}

// Output taken a chunk at a time gives the same bytes as the whole depack, whatever the chunk
// size from 1 to the window's: a match reaches back into the chunks before, also where a chunk
// shorter than the window left part of the history in front of it.
TEST(Lh5Packer, StreamsUnpackInChunksOfAnySizeAsWhole)
{
    for (const Packed& p : packedCases()) {
        const Bytes& data = p.source->data;
        for (yms32 chunk : {1, 1000, 4096, 8191, 8192}) {
            SCOPED_TRACE(std::string(p.source->name) + ", chunks of " + std::to_string(chunk));
            // Single bytes over the first three windows only: each chunk moves the whole window.
            const size_t size = chunk == 1 ? std::min(data.size(), size_t(3 * 8192)) : data.size();
            auto depacker = std::make_unique<ym::Lh5Depacker>();
            depacker->start(p.stream.data(), yms32(p.stream.size()));
            Bytes out;
            while (out.size() < size) {
                yms32 n = yms32(std::min(size_t(chunk), size - out.size()));
                const ymu8* piece = depacker->nextChunk(n);
                ASSERT_NE(piece, nullptr) << "at " << out.size();
                out.insert(out.end(), piece, piece + n);
            }
            EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
        }
    }
}

// A block's symbol count has 16 bits: data of more than 128 * 65,535 symbols still pack into
// blocks that hold what they announce.
TEST(Lh5Packer, LargeInputsKeepBlocksWithinTheirCountField)
{
    const Bytes data = randomBytes(8500000, 11);
    Bytes stream = ym::Lh5Packer::packStream(data.data(), data.size());
    DepackResult r = depack(stream, data.size());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.output == data);
}

// Frequencies that grow like the Fibonacci numbers make a Huffman tree one level deeper per
// symbol; the packer's codes must still be complete and no longer than 16 bits, the most
// the stream can carry.
TEST(Lh5Packer, CodeLengthsStayWithin16Bits)
{
    std::vector<ymu32> freq(510, 0);
    ymu32 a = 1, b = 1;
    for (int s = 0; s < 24; s++) {
        freq[size_t(s) * 20] = a;
        ymu32 next = a + b;
        a = b;
        b = next;
    }
    std::vector<ymu8> lengths(510);
    EXPECT_EQ(ym::lh5::buildCodeLengths(freq.data(), 510, 16, lengths.data()), 24);
    ymu64 space = 0;
    for (size_t s = 0; s < 510; s++) {
        EXPECT_LE(lengths[s], 16) << s;
        EXPECT_EQ(lengths[s] != 0, freq[s] != 0) << s;
        if (lengths[s])
            space += ymu64(1) << (16 - lengths[s]);
    }
    EXPECT_EQ(space, 65536u);
}

// Slowly changing register planes must pack at least as tightly as an independent archiver
// does (6,455 bytes of packed data for this file).
TEST(Lh5Packer, PacksRegisterPlanesTightly)
{
    Bytes planes = readFileBytes(testDataPath("lha/jlha-l0-planes.unpacked"));
    ASSERT_EQ(planes.size(), 245776u);
    Bytes stream = ym::Lh5Packer::packStream(planes.data(), planes.size());
    EXPECT_LE(stream.size(), 6455u);
    EXPECT_TRUE(depack(stream, planes.size()).output == planes);
}

ymu32 le32(const Bytes& b, size_t at)
{
    return ymu32(b[at]) | ymu32(b[at + 1]) << 8 | ymu32(b[at + 2]) << 16 | ymu32(b[at + 3]) << 24;
}

TEST(Lh5Packer, ArchiveHeaderDescribesTheMember)
{
    Bytes data = registerLike(20000, 9);
    Bytes archive = ym::Lh5Packer::packArchive(data.data(), data.size(), "song.ym");
    ASSERT_GE(archive.size(), 32u);
    const size_t headerSize = archive[0];
    EXPECT_EQ(headerSize, 22u + 7);
    EXPECT_EQ(std::string(archive.begin() + 2, archive.begin() + 7), "-lh5-");
    EXPECT_EQ(archive[20], 0);
    EXPECT_EQ(archive[21], 7);
    EXPECT_EQ(std::string(archive.begin() + 22, archive.begin() + 29), "song.ym");
    ymu32 sum = 0;
    for (size_t i = 2; i < headerSize + 2; i++)
        sum += archive[i];
    EXPECT_EQ(archive[1], ymu8(sum));
    EXPECT_EQ(ymu32(archive[29] | archive[30] << 8), ym::crc16(data.data(), ymu32(data.size())));
    EXPECT_EQ(le32(archive, 11), data.size());
    const ymu32 packedSize = le32(archive, 7);
    EXPECT_EQ(archive.size(), headerSize + 2 + packedSize + 1);
    EXPECT_EQ(archive.back(), 0); // end mark
    Bytes packed(archive.begin() + std::ptrdiff_t(headerSize + 2),
                 archive.end() - 1);
    EXPECT_TRUE(depack(packed, data.size()).output == data);

    EXPECT_TRUE(ym::Lh5Packer::packArchive(data.data(), 10, std::string(234, 'n')).empty());
}

// The CRC of LHA archives: reflected polynomial 0xA001, initial value 0.
TEST(Lh5Crc16, KnownValues)
{
    const ymu8 check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ym::crc16(check, 9), 0xBB3D);
    EXPECT_EQ(ym::crc16(check, 0), 0);
    EXPECT_EQ(ym::crc16(check + 4, 5, ym::crc16(check, 4)), 0xBB3D);
}

// ---- Other archive readers ------------------------------------------------------------------

std::string tempDir()
{
    char pattern[] = "/tmp/lh5TestXXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

bool haveProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

void writeFile(const std::string& path, const Bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!b.empty())
        fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

// Real LHA readers accept what the packer writes and extract exactly the data.
void checkExtraction(const char* program, const char* command)
{
    if (!haveProgram(program))
        GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)";
    std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    for (const Packed& p : packedCases()) {
        const PackCase& c = *p.source;
        writeFile(dir + "/a.lzh", ym::Lh5Packer::packArchive(c.data.data(), c.data.size(), "member.bin"));
        std::remove((dir + "/member.bin").c_str());
        std::string run = "cd '" + dir + "' && " + command + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(run.c_str()), 0) << program << ": " << c.name;
        EXPECT_TRUE(readFileBytes(dir + "/member.bin") == c.data) << program << ": " << c.name;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Lh5OtherReaders, LhasaExtractsOurArchives) { checkExtraction("lhasa", "lhasa -xq a.lzh"); }

TEST(Lh5OtherReaders, SevenZipExtractsOurArchives) { checkExtraction("7z", "7z x -y a.lzh"); }

} // namespace

// -lh6- and -lh7- code as -lh5- does with a wider window: a match 9,000 bytes back, beyond the
// 8 KiB of -lh5-, decodes with their depackers (archives of another archiver), and the -lh5-
// depacker cannot decode those streams.
TEST(Lh5Windows, WiderWindowsReachMatchesFurtherBack)
{
    const Bytes expected = readFileBytes(testDataPath("lha/jlha-far.unpacked"));
    for (const char* name : {"jlha-l1-lh6-far.lzh", "jlha-l2-lh7-far.lzh"}) {
        SCOPED_TRACE(name);
        const Bytes archive = readFileBytes(testDataPath(std::string("lha/") + name));
        ym::LhaHeader h;
        ASSERT_EQ(ym::readLhaHeader(archive.data(), archive.size(), 2, h), ym::LhaRead::ok);
        ASSERT_EQ(h.unpackedSize, expected.size());
        const ymu8* packed = archive.data() + h.dataOffset;
        Bytes out(expected.size());
        bool ok = h.method[3] == '6'
                      ? std::make_unique<ym::Lh6Depacker>()->depack(packed, yms32(h.packedSize), out.data(), yms32(out.size()))
                      : std::make_unique<ym::Lh7Depacker>()->depack(packed, yms32(h.packedSize), out.data(), yms32(out.size()));
        EXPECT_TRUE(ok);
        EXPECT_TRUE(out == expected);
        Bytes narrow(expected.size());
        bool narrowOk = std::make_unique<ym::Lh5Depacker>()->depack(packed, yms32(h.packedSize), narrow.data(), yms32(narrow.size()));
        EXPECT_FALSE(narrowOk && narrow == expected);
    }
}

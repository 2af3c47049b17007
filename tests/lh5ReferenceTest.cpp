// The depacker against the straightforward reference: packed data of every kind, the same
// streams damaged, cut short or read with the wrong sizes, must give the same result and the
// same output bytes, including what a failed depacking leaves in the caller's buffer. One
// depacker of each kind serves every case in turn, so what a depacker carries from one call to
// the next (its window and its tables) is compared too.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lh5/Lh5Depacker.h"
#include "lh5/Lh5Packer.h"
#include "support/referenceDepacker.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;

Bytes randomBytes(std::mt19937& rng, size_t size, ymu32 range = 256)
{
    Bytes b(size);
    for (ymu8& x : b)
        x = ymu8(rng() % range);
    return b;
}

// English-like text: words of a small vocabulary, so that matches of every length and
// distance occur.
Bytes text(std::mt19937& rng, size_t size)
{
    static const char* words[] = {"the ", "chip ", "plays ", "a ", "song ", "of ", "frames ",
                                  "envelope ", "noise ", "tone ", "and ", "drums\n", "SID. "};
    Bytes b;
    while (b.size() < size) {
        const char* w = words[rng() % (sizeof(words) / sizeof(words[0]))];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(size);
    return b;
}

// Register planes: 16 planes of slowly changing values, as an interleaved song keeps them.
Bytes registerPlanes(std::mt19937& rng, size_t frames)
{
    Bytes b(frames * 16);
    for (int r = 0; r < 16; r++) {
        ymu8 v = ymu8(rng());
        for (size_t f = 0; f < frames; f++) {
            if (rng() % 12 == 0)
                v = ymu8(v + rng() % 7 - 3);
            b[size_t(r) * frames + f] = v;
        }
    }
    return b;
}

struct Sample {
    std::string what;
    Bytes data;
    Bytes stream;   // packed by our packer
};

std::vector<Sample> makeSamples()
{
    std::mt19937 rng(2149);
    Bytes mixed = registerPlanes(rng, 3000);
    Bytes t = text(rng, 20000);
    Bytes r = randomBytes(rng, 9000);
    mixed.insert(mixed.end(), t.begin(), t.end());
    mixed.insert(mixed.end(), r.begin(), r.end());
    mixed.insert(mixed.end(), 3000, 0);
    return {
        {"empty", {}, {}},
        {"one byte", {7}, {}},
        {"a window less one", randomBytes(rng, 8191, 4), {}},
        {"exactly a window", text(rng, 8192), {}},
        {"a window and a byte", text(rng, 8193), {}},
        {"random", randomBytes(rng, 30000), {}},
        {"few values", randomBytes(rng, 30000, 3), {}},
        {"text", text(rng, 40000), {}},
        {"register planes", registerPlanes(rng, 4000), {}},
        {"one long run", Bytes(40000, 0xA5), {}},
        {"register planes, text, random and a run", mixed, {}},
    };
}

// Packed once for both tests: the packer searches hard and takes its time.
const std::vector<Sample>& samples()
{
    static const std::vector<Sample> packed = [] {
        std::vector<Sample> all = makeSamples();
        for (Sample& s : all)
            s.stream = ym::Lh5Packer::packStream(s.data.data(), s.data.size());
        return all;
    }();
    return packed;
}

// Both depackers, each kept from one call to the next.
struct DepackerPair {
    std::unique_ptr<ym::Lh5Depacker> fast = std::make_unique<ym::Lh5Depacker>();
    std::unique_ptr<ReferenceDepacker> reference = std::make_unique<ReferenceDepacker>();

    // Unpacks into buffers that start out alike and compares result and every byte.
    void expectSame(const Bytes& stream, yms32 inputSize, size_t outputSize, const std::string& what)
    {
        Bytes a(outputSize, 0xEE), b(outputSize, 0xEE);
        bool okA = fast->depack(stream.data(), inputSize, a.data(), yms32(outputSize));
        bool okB = reference->depack(stream.data(), inputSize, b.data(), yms32(outputSize));
        EXPECT_EQ(okA, okB) << what;
        if (a != b) {
            size_t i = 0;
            while (a[i] == b[i])
                i++;
            ADD_FAILURE() << what << ": first difference at byte " << i << " of " << outputSize;
        }
    }
};

// Bits most significant first, as the stream is read.
struct BitWriter {
    std::vector<bool> bits;
    void put(ymu32 value, int n)
    {
        for (int i = n - 1; i >= 0; i--)
            bits.push_back((value >> i) & 1);
    }
    Bytes bytes() const
    {
        Bytes out((bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits.size(); i++)
            out[i / 8] |= ymu8(bits[i] << (7 - i % 8));
        return out;
    }
};

// A stream of one block whose three codes each have a single symbol (count fields of 0), so
// every symbol costs no bits: a match of 256 bytes at distance class 13, whose 12 extra bits
// (all ones here) make the distance 8192. Each byte it yields is the one a whole window back,
// which for the first 8192 bytes lies before the output: in the depacker's window. The block
// announces 0 symbols, so its codes serve to the end.
Bytes windowReader()
{
    BitWriter w;
    w.put(0, 16);             // symbols in the block
    w.put(0, 5), w.put(0, 5); // code-length code: the single symbol 0
    w.put(0, 9), w.put(509, 9); // literal-and-length code: the single symbol 509, length 256
    w.put(0, 4), w.put(13, 4);  // distance code: the single class 13
    for (int m = 0; m < 40; m++)
        w.put(4095, 12);
    return w.bytes();
}

// A block whose literal code gives bytes 0 and 1 a length of 1 each (its code-length code is
// the single symbol "length 1"), yielding one 0; then a block whose literal lengths are two
// zeros, which leaves the table of the first block in place with lengths 0: every symbol
// after it is the byte that the next bit selects, and takes no bits.
Bytes zeroLengthsAfterARealCode()
{
    BitWriter w;
    w.put(1, 16);
    w.put(0, 5), w.put(3, 5);   // code-length code: the single symbol 3, length 1
    w.put(2, 9);                // two literal lengths of 1
    w.put(0, 4), w.put(0, 4);   // distance code: class 0 alone
    w.put(0, 1);                // byte 0
    w.put(0, 16);
    w.put(0, 5), w.put(0, 5);   // code-length code: the single symbol 0, one zero length
    w.put(2, 9);                // two literal lengths of 0
    w.put(0, 4), w.put(0, 4);
    for (int i = 0; i < 64; i++)
        w.put(i & 1 ? 0 : 1, 1);
    return w.bytes();
}

// A block whose distance lengths are all 0, so that its distances are read with its
// code-length code: 2 ("a run of zeros") as 0, 4 ("length 2") as 10 and 14 ("length 12") as 11.
// The literal code gives 'A', 'B', the match lengths 3 and 4 two bits each: 00, 01, 10, 11.
// Read as a distance class, 11 is 14, no class of the distance code: it leads on to class 0,
// distance 1, and costs no bits, nor do the classes 2 and 4 (their extra bits do).
Bytes distancesWithTheCodeLengthCode()
{
    BitWriter w;
    w.put(0, 16);
    w.put(15, 5);                          // code-length lengths of symbols 0 to 14
    w.put(0, 3), w.put(0, 3), w.put(1, 3); // symbol 2: length 1
    w.put(0, 2);                           // no further zeros
    w.put(0, 3), w.put(2, 3);              // symbol 4: length 2
    for (int i = 5; i < 14; i++)
        w.put(0, 3);
    w.put(2, 3);                           // symbol 14: length 2
    w.put(258, 9);                         // literal lengths of symbols 0 to 257
    w.put(0, 1), w.put(65 - 20, 9);        // 65 zeros
    w.put(2, 2), w.put(2, 2);              // 'A' and 'B': length 2
    w.put(0, 1), w.put(189 - 20, 9);       // 189 zeros
    w.put(2, 2), w.put(2, 2);              // match lengths 3 and 4: length 2
    w.put(1, 4), w.put(0, 3);              // one distance length, 0
    w.put(0, 2), w.put(1, 2), w.put(0, 2), w.put(1, 2); // A B A B
    // A match of 3, then three of 4: the bits after each match symbol, read as its distance
    // class, are the next match symbol. The fourth class comes from the zeros past the end:
    // class 2, whose extra bit makes the distance 3. Then 'A' to the end.
    w.put(2, 2), w.put(3, 2), w.put(3, 2), w.put(3, 2);
    return w.bytes();
}

} // namespace

TEST(Lh5AgainstReference, PackedDataUnpackTheSame)
{
    DepackerPair depackers;
    for (const Sample& s : samples()) {
        const Bytes& stream = s.stream;
        Bytes out(s.data.size());
        ASSERT_TRUE(depackers.fast->depack(stream.data(), yms32(stream.size()), out.data(),
                                           yms32(out.size())))
            << s.what;
        EXPECT_EQ(out, s.data) << s.what;
        depackers.expectSame(stream, yms32(stream.size()), s.data.size(), s.what);
    }
}

TEST(Lh5AgainstReference, DamagedAndMisreadStreamsUnpackTheSame)
{
    DepackerPair depackers;
    std::mt19937 rng(6502);
    for (const Sample& s : samples()) {
        const Bytes& stream = s.stream;
        const yms32 size = yms32(stream.size());
        const size_t n = s.data.size();
        // Cut short (the rest reads as zeros), a byte too many or too few wanted, a negative
        // input size, an output larger than the data.
        depackers.expectSame(stream, size / 2, n, s.what + ", cut in half");
        depackers.expectSame(stream, size, n + 1, s.what + ", one byte more");
        depackers.expectSame(stream, size, n > 0 ? n - 1 : 0, s.what + ", one byte less");
        depackers.expectSame(stream, -1, n, s.what + ", negative input size");
        depackers.expectSame(stream, size, n + 20000, s.what + ", 20000 bytes more");
        // Flipped bits: most break a block's codes, some only change what the codes say.
        for (int k = 0; k < 40 && size > 0; k++) {
            Bytes damaged = stream;
            int flips = 1 + int(rng() % 4);
            for (int f = 0; f < flips; f++)
                damaged[rng() % damaged.size()] ^= ymu8(1u << (rng() % 8));
            depackers.expectSame(damaged, size, n, s.what + ", damaged " + std::to_string(k));
        }
    }
    // Noise that was never a stream.
    for (int k = 0; k < 200; k++) {
        Bytes noise = randomBytes(rng, 1 + rng() % 3000);
        depackers.expectSame(noise, yms32(noise.size()), 1 + rng() % 30000,
                             "random bytes " + std::to_string(k));
    }
}

TEST(Lh5AgainstReference, FailureInsideAChunkLeavesTheSameBufferAndWindow)
{
    // A good stream followed by bytes whose next block header announces 31 code-length
    // lengths: the depacking fails 3000 bytes into its third chunk. The chunk stays as the
    // caller had it, and the bytes decoded in it still become the window that the next
    // depacking of the same depacker reads before its own output.
    DepackerPair depackers;
    std::mt19937 rng(8192);
    const size_t cut = 2 * 8192 + 3000;
    const Bytes prefix = text(rng, cut);
    Bytes stream = ym::Lh5Packer::packStream(prefix.data(), prefix.size());
    stream.insert(stream.end(), 16, 0xFF);
    depackers.expectSame(stream, yms32(stream.size()), cut + 5000, "failing in the third chunk");
    depackers.expectSame(windowReader(), yms32(windowReader().size()), 9000,
                         "reading the window the failure left");
}

// Literal lengths that are all 0 keep the literal code before; distance lengths that are all
// 0 keep the code-length code, which then gives the distances.
TEST(Lh5AgainstReference, AllZeroLengthsKeepTheTableOfTheBlockBefore)
{
    const struct {
        const char* what;
        Bytes stream;
        std::string expected;
    } cases[] = {
        {"zero lengths after a real code", zeroLengthsAfterARealCode(),
         std::string(1, '\0') + std::string(99, '\1')},
        {"distances with the code-length code", distancesWithTheCodeLengthCode(),
         "ABAB" + std::string(3 + 4 + 4 + 4, 'B') + std::string(21, 'A')},
    };
    DepackerPair depackers;
    for (const auto& c : cases) {
        const yms32 size = yms32(c.expected.size());
        depackers.expectSame(c.stream, yms32(c.stream.size()), c.expected.size(), c.what);
        Bytes out(c.expected.size());
        auto fresh = std::make_unique<ym::Lh5Depacker>();
        ASSERT_TRUE(fresh->depack(c.stream.data(), yms32(c.stream.size()), out.data(), size))
            << c.what;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.what;
    }
}

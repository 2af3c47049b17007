#include "lh5/Lh5Packer.h"

#include <string.h>

#include <algorithm>

#include "lh5/crc16.h"
#include "lh5/lh5BlockCoder.h"

namespace ym {

using namespace lh5;

namespace {

// ---- Match finding --------------------------------------------------------------------------

struct Match {
    yms32 length;
    yms32 distance; // 1 .. windowSize
};

// Hash chains over 3-byte prefixes. Only the last windowSize positions can be reached, so the
// chain links live in a ring of that size.
class MatchFinder {
public:
    enum : yms32 { hashBits = 15, maxChain = 1024 };

    explicit MatchFinder(const ymu8* d, size_t n) : data(d), size(n), head(1u << hashBits, 0),
                                                    prev(windowSize, 0) {}

    // Matches at pos of increasing length, each the nearest one of its length; no longer than
    // maxLength. Returns their number.
    yms32 find(size_t pos, yms32 maxLength, yms32 niceLength, Match* out) const
    {
        if (maxLength < minMatch || pos + minMatch > size)
            return 0;
        yms32 found = 0;
        yms32 best = minMatch - 1;
        const ymu8* here = data + pos;
        size_t link = head[hashAt(pos)];
        for (yms32 chain = 0; link != 0 && chain < maxChain; chain++) {
            size_t cand = link - 1;
            size_t distance = pos - cand;
            if (distance > size_t(windowSize))
                break;
            const ymu8* there = data + cand;
            if (there[best] == here[best]) {
                yms32 len = 0;
                while (len < maxLength && there[len] == here[len])
                    len++;
                if (len > best) {
                    best = len;
                    out[found++] = Match{len, yms32(distance)};
                    if (len >= maxLength || len >= niceLength)
                        break;
                }
            }
            link = prev[cand & (windowSize - 1)];
        }
        return found;
    }

    void insert(size_t pos)
    {
        if (pos + minMatch > size)
            return;
        size_t h = hashAt(pos);
        prev[pos & (windowSize - 1)] = head[h];
        head[h] = pos + 1;
    }

private:
    size_t hashAt(size_t pos) const
    {
        ymu32 v = ymu32(data[pos]) | ymu32(data[pos + 1]) << 8 | ymu32(data[pos + 2]) << 16;
        return (v * 2654435761u) >> (32 - hashBits);
    }

    const ymu8* data;
    size_t size;
    std::vector<size_t> head; // position + 1 of the newest entry, 0 for none
    std::vector<size_t> prev;
};

// ---- Cost model -----------------------------------------------------------------------------

// Bits of every symbol under the codes of one block, from the byte position where it starts.
struct BlockCost {
    size_t start;
    ymu32 literal[literalCount];
    ymu32 distance[distanceCount];

    ymu32 matchBits(yms32 length, yms32 distance1) const
    {
        yms32 c = distanceClass(ymu32(distance1 - 1));
        return literal[length + 253] + distance[c] + ymu32(c > 0 ? c - 1 : 0);
    }
};

// A first guess before any code is known: bytes cost 9 bits, longer matches a little more,
// farther distance classes their extra bits.
BlockCost guessedCost()
{
    BlockCost cost;
    cost.start = 0;
    for (yms32 s = 0; s < 256; s++)
        cost.literal[s] = 9;
    for (yms32 s = 256; s < literalCount; s++)
        cost.literal[s] = 6 + ymu32(distanceClass(ymu32(s - 256)) / 2);
    for (yms32 c = 0; c < distanceCount; c++)
        cost.distance[c] = 3 + ymu32(c / 4);
    return cost;
}

void fillCost(ymu32* bits, const Code& code)
{
    ymu32 deepest = 0;
    for (yms32 s = 0; s < code.count; s++)
        deepest = std::max<ymu32>(deepest, code.lengths[s]);
    // A symbol the block does not use would need a code of its own: price it above them all.
    ymu32 unused = code.single ? 6 : deepest + 2;
    for (yms32 s = 0; s < code.count; s++) {
        if (code.single)
            bits[s] = s == code.symbol ? 0 : unused;
        else
            bits[s] = code.lengths[s] != 0 ? code.lengths[s] : unused;
    }
}

// ---- Parsing --------------------------------------------------------------------------------

// The cheapest sequence of literals and matches under the block costs, found by a shortest
// path over byte positions in segments. A match of niceLength bytes or more ends the search at
// its position, and the positions it covers are not tried: this keeps long runs fast. Blocks
// of song size are searched to the longest match; above 1 MiB a match of 64 is good enough,
// which packs about a tenth less tightly and twenty times faster.
std::vector<Token> parse(const ymu8* data, size_t size, const std::vector<BlockCost>& costs)
{
    enum : size_t { segmentSize = 1 << 15 };
    std::vector<Token> tokens;
    MatchFinder finder(data, size);
    std::vector<ymu32> pathCost(segmentSize + 1);
    std::vector<Token> step(segmentSize + 1);
    Match matches[maxMatch];
    size_t model = 0;
    const yms32 niceLength = size > (size_t(1) << 20) ? 64 : maxMatch;

    for (size_t segment = 0; segment < size; segment += segmentSize) {
        size_t segmentEnd = std::min(size, segment + segmentSize);
        size_t span = segmentEnd - segment;
        std::fill(pathCost.begin(), pathCost.begin() + span + 1, ~ymu32(0));
        pathCost[0] = 0;
        size_t skipUntil = segment;
        for (size_t pos = segment; pos < segmentEnd; pos++) {
            if (pos < skipUntil) {
                finder.insert(pos);
                continue;
            }
            while (model + 1 < costs.size() && costs[model + 1].start <= pos)
                model++;
            const BlockCost& cost = costs[model];
            size_t at = pos - segment;
            ymu32 base = pathCost[at];
            yms32 maxLength = yms32(std::min<size_t>(maxMatch, segmentEnd - pos));
            yms32 found = finder.find(pos, maxLength, niceLength, matches);
            finder.insert(pos);

            ymu32 literal = base + cost.literal[data[pos]];
            if (literal < pathCost[at + 1]) {
                pathCost[at + 1] = literal;
                step[at + 1] = literalToken(data[pos]);
            }
            yms32 length = minMatch;
            for (yms32 m = 0; m < found; m++) {
                for (; length <= matches[m].length; length++) {
                    ymu32 c = base + cost.matchBits(length, matches[m].distance);
                    if (c < pathCost[at + size_t(length)]) {
                        pathCost[at + size_t(length)] = c;
                        step[at + size_t(length)] = matchToken(length, matches[m].distance);
                    }
                }
            }
            if (found > 0 && matches[found - 1].length >= niceLength)
                skipUntil = pos + size_t(matches[found - 1].length);
        }
        size_t first = tokens.size();
        for (size_t at = span; at > 0;) {
            Token t = step[at];
            tokens.push_back(t);
            at -= size_t(tokenLength(t));
        }
        std::reverse(tokens.begin() + std::ptrdiff_t(first), tokens.end());
    }
    return tokens;
}

// ---- Blocks ---------------------------------------------------------------------------------

// Block boundaries (token indexes, from 0 to the token count) that give the fewest bits, chosen
// among boundaries every few tokens by a shortest path.
std::vector<size_t> splitBlocks(const std::vector<Token>& tokens, ymu64* totalBits)
{
    const size_t n = tokens.size();
    // A block holds at most maxBlockSymbols tokens (its count field has 16 bits).
    const size_t stride = std::min<size_t>(std::max<size_t>(64, n / 128), maxBlockSymbols);
    const size_t points = (n + stride - 1) / stride; // candidate boundaries 1 .. points
    const size_t maxSpan = std::max<size_t>(1, std::min<size_t>(maxBlockSymbols / stride, 64));
    auto boundary = [&](size_t p) { return std::min(n, p * stride); };

    std::vector<ymu64> best(points + 1, ~ymu64(0));
    std::vector<size_t> from(points + 1, 0);
    best[0] = 0;
    for (size_t a = 0; a < points; a++) {
        BlockStats stats;
        for (size_t b = a + 1; b <= points && b - a <= maxSpan; b++) {
            for (size_t t = boundary(b - 1); t < boundary(b); t++)
                stats.add(tokens[t]);
            ymu64 bits = best[a] + BlockPlan(stats).bits();
            if (bits < best[b]) {
                best[b] = bits;
                from[b] = a;
            }
        }
    }
    std::vector<size_t> bounds;
    for (size_t p = points; p > 0; p = from[p])
        bounds.push_back(boundary(p));
    bounds.push_back(0);
    std::reverse(bounds.begin(), bounds.end());
    *totalBits = n == 0 ? 0 : best[points];
    return bounds;
}

std::vector<BlockCost> blockCosts(const std::vector<Token>& tokens,
                                  const std::vector<size_t>& bounds)
{
    std::vector<BlockCost> costs;
    size_t bytePos = 0;
    for (size_t b = 0; b + 1 < bounds.size(); b++) {
        BlockStats stats;
        size_t start = bytePos;
        for (size_t t = bounds[b]; t < bounds[b + 1]; t++) {
            stats.add(tokens[t]);
            bytePos += size_t(tokenLength(tokens[t]));
        }
        BlockPlan plan(stats);
        BlockCost cost;
        cost.start = start;
        fillCost(cost.literal, plan.literals());
        fillCost(cost.distance, plan.distances());
        costs.push_back(cost);
    }
    if (costs.empty())
        costs.push_back(guessedCost());
    return costs;
}

void putLe32(std::vector<ymu8>& out, size_t at, ymu32 v)
{
    for (yms32 i = 0; i < 4; i++)
        out[at + size_t(i)] = ymu8(v >> (8 * i));
}

} // namespace

std::vector<ymu8> Lh5Packer::packStream(const ymu8* data, size_t size)
{
    enum : yms32 { rounds = 4 };
    std::vector<BlockCost> costs{guessedCost()};
    std::vector<Token> bestTokens;
    std::vector<size_t> bestBounds;
    ymu64 bestBits = ~ymu64(0);
    for (yms32 round = 0; round < rounds; round++) {
        std::vector<Token> tokens = parse(data, size, costs);
        ymu64 bits = 0;
        std::vector<size_t> bounds = splitBlocks(tokens, &bits);
        if (bits < bestBits) {
            bestBits = bits;
            bestTokens.swap(tokens);
            bestBounds.swap(bounds);
        } else {
            break; // the codes have settled
        }
        costs = blockCosts(bestTokens, bestBounds);
    }

    BitWriter out;
    for (size_t b = 0; b + 1 < bestBounds.size(); b++) {
        BlockStats stats;
        for (size_t t = bestBounds[b]; t < bestBounds[b + 1]; t++)
            stats.add(bestTokens[t]);
        BlockPlan(stats).write(out, bestTokens.data() + bestBounds[b],
                               bestBounds[b + 1] - bestBounds[b]);
    }
    out.flush();
    return out.bytes;
}

// Level-0 header: size byte (bytes 2 .. end of header), checksum (sum of those bytes modulo
// 256), "-lh5-", packed size, unpacked size, time stamp, attribute 0x20, level 0, name length
// and name, CRC-16 of the data. Then the packed data and the end mark, a zero size byte.
std::vector<ymu8> Lh5Packer::packArchive(const ymu8* data, size_t size,
                                         const std::string& memberName, ymu32 timeStamp)
{
    const size_t nameLength = memberName.size();
    if (nameLength > 233 || size > 0xFFFFFFFFu)
        return {};
    std::vector<ymu8> packed = packStream(data, size);
    if (packed.size() > 0xFFFFFFFFu)
        return {};
    const size_t headerSize = 22 + nameLength;
    std::vector<ymu8> archive(2 + headerSize, 0);
    archive[0] = ymu8(headerSize);
    memcpy(&archive[2], "-lh5-", 5);
    putLe32(archive, 7, ymu32(packed.size()));
    putLe32(archive, 11, ymu32(size));
    putLe32(archive, 15, timeStamp);
    archive[19] = 0x20;
    archive[20] = 0;
    archive[21] = ymu8(nameLength);
    if (nameLength > 0)
        memcpy(&archive[22], memberName.data(), nameLength);
    ymu16 crc = crc16(data, ymu32(size));
    archive[22 + nameLength] = ymu8(crc);
    archive[23 + nameLength] = ymu8(crc >> 8);
    ymu32 sum = 0;
    for (size_t i = 2; i < archive.size(); i++)
        sum += archive[i];
    archive[1] = ymu8(sum);
    archive.insert(archive.end(), packed.begin(), packed.end());
    archive.push_back(0);
    return archive;
}

} // namespace ym

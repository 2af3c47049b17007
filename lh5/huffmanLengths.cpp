#include "lh5/huffmanLengths.h"

#include <algorithm>

namespace ym::lh5 {

namespace {

enum : yms32 { maxSymbols = 1024 };

// Huffman code lengths of the used symbols by the two-queue method: leaves sorted by weight,
// inner nodes made in order of increasing weight. Returns the deepest length.
yms32 huffmanDepths(const ymu32* weight, const yms32* symbols, yms32 leaves, ymu8* lengths)
{
    // Sorted by weight, ties by symbol: one 64-bit key each sorts fastest.
    ymu64 key[maxSymbols];
    yms32 order[maxSymbols];
    for (yms32 i = 0; i < leaves; i++)
        key[i] = ymu64(weight[i]) << 32 | ymu32(i);
    std::sort(key, key + leaves);
    for (yms32 i = 0; i < leaves; i++)
        order[i] = yms32(key[i] & 0xFFFFFFFFu);

    // Nodes 0 .. leaves - 1 are the leaves in sorted order, then the inner nodes.
    const yms32 nodes = 2 * leaves - 1;
    ymu64 nodeWeight[2 * maxSymbols];
    yms32 parent[2 * maxSymbols];
    yms32 depth[2 * maxSymbols];
    for (yms32 i = 0; i < leaves; i++)
        nodeWeight[i] = weight[order[i]];
    yms32 nextLeaf = 0, nextInner = leaves, made = leaves;
    auto takeSmallest = [&]() {
        if (nextLeaf < leaves &&
            (nextInner >= made || nodeWeight[nextLeaf] <= nodeWeight[nextInner]))
            return nextLeaf++;
        return nextInner++;
    };
    while (made < nodes) {
        yms32 a = takeSmallest();
        yms32 b = takeSmallest();
        nodeWeight[made] = nodeWeight[a] + nodeWeight[b];
        parent[a] = parent[b] = made;
        made++;
    }
    yms32 deepest = 0;
    depth[nodes - 1] = 0;
    for (yms32 n = nodes - 2; n >= 0; n--) {
        depth[n] = depth[parent[n]] + 1;
        if (n < leaves)
            deepest = std::max(deepest, depth[n]);
    }
    for (yms32 i = 0; i < leaves; i++)
        lengths[symbols[order[i]]] = ymu8(std::min(depth[i], 255));
    return deepest;
}

} // namespace

yms32 buildCodeLengths(const ymu32* freq, yms32 count, yms32 maxLength, ymu8* lengths)
{
    yms32 symbols[maxSymbols];
    ymu32 weight[maxSymbols];
    yms32 used = 0;
    for (yms32 s = 0; s < count && s < maxSymbols; s++) {
        lengths[s] = 0;
        if (freq[s] != 0) {
            symbols[used] = s;
            weight[used++] = freq[s];
        }
    }
    if (used < 2)
        return used;
    // Halving keeps every used symbol at weight 1 or more and flattens the tree; a few rounds
    // bring any distribution within 16 bits.
    while (huffmanDepths(weight, symbols, used, lengths) > maxLength) {
        for (yms32 i = 0; i < used; i++)
            weight[i] = (weight[i] >> 1) | 1;
    }
    return used;
}

void canonicalCodes(const ymu8* lengths, yms32 count, ymu16* codes)
{
    ymu32 lengthCount[17] = {};
    for (yms32 s = 0; s < count; s++)
        lengthCount[lengths[s]]++;
    lengthCount[0] = 0;
    ymu32 next[17] = {};
    ymu32 code = 0;
    for (yms32 len = 1; len <= 16; len++) {
        code = (code + lengthCount[len - 1]) << 1;
        next[len] = code;
    }
    for (yms32 s = 0; s < count; s++) {
        if (lengths[s] != 0)
            codes[s] = ymu16(next[lengths[s]]++);
        else
            codes[s] = 0;
    }
}

} // namespace ym::lh5

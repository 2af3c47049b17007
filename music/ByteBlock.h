// A block of bytes from malloc with its capacity, owned: freed when the block is destroyed,
// reset or given another one. It moves but is never copied.
#ifndef YM_MUSIC_BYTE_BLOCK_H
#define YM_MUSIC_BYTE_BLOCK_H

#include <stddef.h>
#include <stdlib.h>

#include <utility>

#include "ymTypes.h"

namespace ym {

class ByteBlock {
public:
    ByteBlock() = default;
    ~ByteBlock() { free(bytes); }
    ByteBlock(ByteBlock&& other) noexcept
        : bytes(std::exchange(other.bytes, nullptr)), size(std::exchange(other.size, 0))
    {
    }
    ByteBlock& operator=(ByteBlock&& other) noexcept
    {
        if (this != &other)
            own(other.release(), std::exchange(other.size, 0));
        return *this;
    }
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;

    // Takes block (capacity bytes from malloc, or null), freeing the one held.
    void own(ymu8* block, size_t capacity)
    {
        free(bytes);
        bytes = block;
        size = block ? capacity : 0;
    }
    // Gives the block up to the caller, who frees it; this one is empty afterwards.
    ymu8* release()
    {
        size = 0;
        return std::exchange(bytes, nullptr);
    }
    void reset() { own(nullptr, 0); }

    ymu8* data() const { return bytes; }
    size_t capacity() const { return size; }

private:
    ymu8* bytes = nullptr;
    size_t size = 0;
};

} // namespace ym

#endif

/*
 * Decodes big- and little-endian integers and zero-terminated strings from raw bytes; the
 * cursor-based integer readers turn a null take into 0.
 */
#include "formats/fieldReaders.h"

#include <stdlib.h>
#include <string.h>

namespace ym {

ymu32 peekBe32(const ymu8* p)
{
    // Each byte is widened before the shift, as a promoted int could overflow from a top byte of
    // 128 up.
    return (ymu32(p[0]) << 24) | (ymu32(p[1]) << 16) | (ymu32(p[2]) << 8) | ymu32(p[3]);
}

ymu32 readLe32(const ymu8* p)
{
    return ymu32(p[0]) | (ymu32(p[1]) << 8) | (ymu32(p[2]) << 16) | (ymu32(p[3]) << 24);
}

ymu32 readBe32(ByteCursor& cursor)
{
    const ymu8* p = cursor.take(4);
    return p ? peekBe32(p) : 0;
}

ymu16 readBe16(ByteCursor& cursor)
{
    const ymu8* p = cursor.take(2);
    return p ? ymu16((p[0] << 8) | p[1]) : 0;
}

// The caller must free the copy; null can also mean malloc failed, with the string already
// consumed.
char* readString(ByteCursor& cursor)
{
    if (!cursor.ok())
        return nullptr;
    const ymu8* start = cursor.position();
    const void* zero = cursor.remaining() ? memchr(start, 0, cursor.remaining()) : nullptr;
    if (!zero) {
        cursor.fail();
        return nullptr;
    }
    size_t length = size_t(static_cast<const ymu8*>(zero) - start);
    // Takes the terminator too, so "AB" uses 3 bytes.
    cursor.take(length + 1);
    return dupString(reinterpret_cast<const char*>(start));
}

void skipString(ByteCursor& cursor)
{
    // The search is bounded by the remaining bytes, so an unterminated string fails the cursor.
    const void* zero = cursor.has(1) ? memchr(cursor.position(), 0, cursor.remaining()) : nullptr;
    if (!zero) {
        cursor.fail();
        return;
    }
    cursor.skip(ymu64(static_cast<const ymu8*>(zero) - cursor.position()) + 1);
}

char* dupString(const char* text)
{
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(size));
    if (copy)
        memcpy(copy, text, size);
    return copy;
}

} // namespace ym

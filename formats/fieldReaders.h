// Field readers of the song formats.
//
// Every multi-byte field of a song file is big-endian, except the loop frame of a "YM3b" file
// and the archive header, which are little-endian. The readers take one byte at a time, so no
// alignment is needed.
//
// Two forms:
// - Pointer readers (peekBe32, readLe32) read 4 bytes at a pointer. They check nothing: the
//   caller has made sure the 4 bytes lie inside its buffer.
// - Cursor readers (readBe32, readBe16, readString, and ByteCursor's own skip and take) read at
//   a ByteCursor, which knows where its buffer ends. A read whose bytes do not all lie before the
//   end reads nothing, leaves the cursor where it is, gives 0 (or null) and marks the cursor
//   overrun; every later read on it fails the same way. A parser can therefore read a whole
//   header and test ok() once before it uses what it read:
//
//       ByteCursor cursor(fileBuffer, bufferSize);
//       cursor.skip(12);
//       ymu32 frames = readBe32(cursor);
//       ymu16 rate = readBe16(cursor);
//       if (!cursor.ok()) { ... refuse the file ... }
//
//   A count read from a file is tested with has() before anything is allocated for it, so a file
//   cannot make the parser allocate more than its own length justifies.
#ifndef YM_FORMATS_FIELD_READERS_H
#define YM_FORMATS_FIELD_READERS_H

#include <stddef.h>

#include "ymTypes.h"

namespace ym {

class ByteCursor {
public:
    // The cursor starts at data and may read size bytes. A null data with size 0 is an empty
    // buffer; a negative size counts as 0.
    ByteCursor(const ymu8* data, yms64 size)
        : pos(data), end(data + (size > 0 ? size : 0)), overrun(false)
    {
    }

    // False once any read has tried to pass the end.
    bool ok() const { return !overrun; }
    // Bytes left between the cursor and the end.
    size_t remaining() const { return size_t(end - pos); }
    // True when count more bytes can be read; does not mark the cursor.
    bool has(ymu64 count) const { return !overrun && count <= remaining(); }
    // The current position (the next byte to read).
    const ymu8* position() const { return pos; }

    // Moves past count bytes; false (and overrun) when fewer remain.
    bool skip(ymu64 count)
    {
        if (!has(count)) {
            overrun = true;
            return false;
        }
        pos += count;
        return true;
    }
    // The current position, then moves past count bytes; null (and overrun) when fewer remain.
    // A count of 0 gives the current position and moves nothing.
    const ymu8* take(ymu64 count)
    {
        if (!has(count)) {
            overrun = true;
            return nullptr;
        }
        const ymu8* p = pos;
        pos += count;
        return p;
    }
    // Marks the cursor failed from the outside, for a value that lies about the file.
    void fail() { overrun = true; }

private:
    const ymu8* pos;
    const ymu8* end;
    bool overrun;
};

// 4 bytes at p, big-endian; no bounds check.
ymu32 peekBe32(const ymu8* p);
// 4 bytes at p, little-endian; no bounds check.
ymu32 readLe32(const ymu8* p);

// 4 bytes big-endian at the cursor; 0 on overrun.
ymu32 readBe32(ByteCursor& cursor);
// 2 bytes big-endian, zero-extended; 0 on overrun.
ymu16 readBe16(ByteCursor& cursor);
// A zero-ended text at the cursor, returned as a fresh malloc copy (the caller owns it); the
// cursor moves past the terminating zero. Null when the text has no zero before the end of the
// buffer (the cursor is then overrun and stays where it was) or when the copy cannot be
// allocated (the cursor stays ok and has moved past the text): ok() tells the two apart.
char* readString(ByteCursor& cursor);
// Moves the cursor past one zero-ended text without copying it; overruns the cursor when the
// text has no zero before the end of the buffer.
void skipString(ByteCursor& cursor);
// A malloc copy of a zero-ended text, or null when the allocation fails.
char* dupString(const char* text);

} // namespace ym

#endif

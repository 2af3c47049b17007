// The messages a load can leave in YmMusic::lastError. Each is a static text: the music stores
// the pointer, never a copy. The README's "Load messages" table says when each one is given and
// what the music holds afterwards.
#ifndef YM_FORMATS_LOAD_MESSAGES_H
#define YM_FORMATS_LOAD_MESSAGES_H

namespace ym {

// Loading a file or a memory block.
inline constexpr char msgFileNotFound[] = "File not Found";
inline constexpr char msgMallocError[] = "MALLOC Error";
inline constexpr char msgFileCorrupted[] = "File is corrupted.";
inline constexpr char msgFileTooLarge[] = "File is too large !";
inline constexpr char msgInvalidBlock[] = "Invalid memory block !";

// Unwrapping an archived song.
inline constexpr char msgHeaderLevel[] = "LHARC Header must be 0 !";
inline constexpr char msgMallocFailed[] = "MALLOC Failed !";
inline constexpr char msgDepacking[] = "LH5 Depacking Error !";
// The block ends before the header does.
inline constexpr char msgHeaderTruncated[] = "LHARC Header is truncated !";
// The header size byte is smaller than the fixed fields and the name it must hold.
inline constexpr char msgHeaderSize[] = "LHARC Header size is not valid !";

// Recognising and parsing a song.
inline constexpr char msgUnknownFormat[] = "Unknow YM format !";
inline constexpr char msgNoYm4[] = "No more YM4! support. Use YM5! format.";
inline constexpr char msgNotValid[] = "Not a valid YM format !";
inline constexpr char msgDeInterleave[] = "Malloc error in deInterleave()\n";
// A count, length or text of the file runs past its last byte.
inline constexpr char msgTruncated[] = "File is truncated !";
// A frame rate of 0, or one above the output rate (a frame period of 0 samples).
inline constexpr char msgFrameRate[] = "Unsupported frame rate !";

} // namespace ym

#endif

// One small song of every kind, made with the writers, for the suites that load each kind
// through the interface; and a leak check between the cases of those suites.
#ifndef YM_TESTS_SUPPORT_SONG_KINDS_H
#define YM_TESTS_SUPPORT_SONG_KINDS_H

#include <vector>

#include "formats/songWriter.h"
#include "ymTypes.h"

using Bytes = std::vector<ymu8>;

struct SongCase {
    const char* name;
    Bytes bytes;
};

// Four frames of 0x11; with drums: three drum samples (one empty) and additional data.
Bytes registerSong(ym::RegisterFormat format, bool withDrums);
// Two blocks of unsigned samples.
Bytes mixSong();
// Two voices, two frames stored byte by byte, two samples ("YMT2": one repeating).
Bytes trackerSong(bool ymt2);
// The song in a level-0 "-lh5-" archive of one member.
Bytes archived(const Bytes& song);

// "YM2!", "YM3!", "YM3b", "YM5!" and "YM6!" with drums, "MIX1", "YMT1", "YMT2", raw.
std::vector<SongCase> everyRawKind();

// Fails the test when LeakSanitizer finds memory that nothing refers to any more (in the asan
// build); elsewhere it checks nothing.
void expectNoLeak();

#endif

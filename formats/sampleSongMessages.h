// The messages with which the "MIX1", "YMT1" and "YMT2" parsers refuse a song that the players
// could not play safely. Each is a static text: the music stores the pointer, never a copy.
// A file that ends before its declared fields do is refused with msgTruncated, and a failed
// allocation with msgMallocError (formats/loadMessages.h), as for every other format.
#ifndef YM_FORMATS_SAMPLE_SONG_MESSAGES_H
#define YM_FORMATS_SAMPLE_SONG_MESSAGES_H

namespace ym {

// "MIX1": a block count of 0.
inline constexpr char msgMixNoBlocks[] = "MIX1 song has no blocks !";
// "MIX1": more than 65,535 blocks (a time key holds its block number in 16 bits).
inline constexpr char msgMixTooManyBlocks[] = "MIX1 song has too many blocks !";
// "MIX1": a block of length 0.
inline constexpr char msgMixEmptyBlock[] = "MIX1 block is empty !";
// "MIX1": a block of 1,048,576 samples or more (its length does not fit in 20.12).
inline constexpr char msgMixLongBlock[] = "MIX1 block is too long !";
// "MIX1": a block that reaches past the end of the sample data.
inline constexpr char msgMixBlockOutside[] = "MIX1 block lies outside the sample data !";
// "MIX1": a replay rate below 11 Hz, 0 included: the block would never advance (its step is
// 0) and its time key would divide by 0.
inline constexpr char msgMixReplayRate[] = "MIX1 block replay rate is too low !";

// "YMT1", "YMT2": a voice count of 0 or above 8.
inline constexpr char msgTrackerVoices[] = "Tracker song needs 1 to 8 voices !";
// "YMT1", "YMT2": a frame count of 0.
inline constexpr char msgTrackerNoFrames[] = "Tracker song has no frames !";
// "YMT1", "YMT2": the work buffer for putting interleaved frames in order cannot be had.
inline constexpr char msgTrackerDeInterleave[] = "Malloc error in deInterleaveTracker()";

} // namespace ym

#endif

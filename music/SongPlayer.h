// The shape of the three players (register frames, digi-mix, tracker): what a music asks of
// the player of its song's kind.
//
// A player is started on a song, which it reads while it plays (the song must outlive it or
// the next start); it renders samples into a buffer (the frame player through the chip it was
// built with), seeks and reports its position in the song's time, and says when a song without
// loop has ended. The time rules of its song kind (frame rates, what a seek moves) are the
// player's own. Seekable or not is the song's attribute, which the music checks before it asks
// for a position or a seek.
#ifndef YM_MUSIC_SONG_PLAYER_H
#define YM_MUSIC_SONG_PLAYER_H

#include "ymTypes.h"
#include "music/Song.h"

namespace ym {

class SongPlayer {
public:
    virtual ~SongPlayer() = default;

    // Takes song and puts playback before its beginning; the end is cleared.
    virtual void start(const Song& song) = 0;
    // Back to the beginning (a stop); what a player keeps over a stop it says itself.
    virtual void rewind() = 0;
    // Writes count samples. Once a song without loop has ended, the rest is silence.
    virtual void render(ymsample* buffer, yms32 count) = 0;
    // Writes count pairs of samples (left, right), stepping the song as render does for count.
    // This one gives render's samples in the middle, as a digi-mix song sounds.
    virtual void renderStereo(ymsample* pairs, yms32 count);
    // Moves playback to timeMs and returns the time the interface reports for the seek.
    virtual ymu32 seek(ymu32 timeMs) = 0;
    // The time played, in ms, as the interface reports it.
    virtual ymu32 positionMs() const = 0;
    // The song's length in ms.
    virtual ymu32 durationMs() const = 0;

    // At the end of the song, a song without loop ends; with loop it plays on.
    void setLoop(bool on) { loop = on; }
    // True once a song without loop has played to its end.
    bool finished() const { return ended; }
    // Clears the end (a restart, an unload): the next render plays on from where playback is.
    void clearEnd() { ended = false; }

    // The voices that sound, bit v for voice v: a muted voice plays on unheard. All of them
    // unless set.
    void setVoiceMask(ymu32 mask) { voiceMask = mask; }
    // renderStereo's weight of a voice off the middle, in 256ths (0..256): it sounds with
    // 256 + weight on its side and 256 - weight on the other. 0 unless set.
    void setPanWeight(yms32 weight) { panWeight = weight; }

protected:
    SongPlayer() = default;
    SongPlayer(const SongPlayer&) = delete;
    SongPlayer& operator=(const SongPlayer&) = delete;

    const Song* song = nullptr;
    bool loop = false;
    bool ended = false;
    ymu32 voiceMask = 0xFF;
    yms32 panWeight = 0;
};

// Turns count samples at the start of buffer into count pairs of equal samples, in place.
void monoToPairs(ymsample* buffer, yms32 count);

// A player whose song time counts frames at a fixed rate (register frames at the header's rate,
// tracker frames at 50 a second). Times are unsigned 32-bit milliseconds computed in 32-bit
// arithmetic from frame counts and the rate; they wrap as the song format's own players do.
class FrameClockedPlayer : public SongPlayer {
public:
    // Back to frame 0.
    void rewind() override { framePos = 0; }
    // A time at or past the duration seeks to 0; else to the frame rate * timeMs / 1000 (32-bit).
    // Returns the time sought.
    ymu32 seek(ymu32 timeMs) override;
    // The frames read so far, as time; 0 for a song without frames or rate.
    ymu32 positionMs() const override;
    // The frames of the song, as time; 0 for a song without frames or rate.
    ymu32 durationMs() const override;

    // The frame played next.
    yms32 position() const { return framePos; }

protected:
    // The rate the song's time counts frames at, set by start.
    yms32 frameRate = 0;
    yms32 framePos = 0;
};

} // namespace ym

#endif

// The voices and stereo options of play and render: --stereo LAYOUT, --separation PCT,
// --voices LIST and --solo VOICE, and what they give for one song.
//
// Voices are named by the channel letters A, B, C in register songs and by their numbers 1 to 8
// in tracker songs (a digi-mix song has voice 1); a register song's channels may be given by
// number too.
#ifndef YM_TOOLS_VOICE_OPTIONS_H
#define YM_TOOLS_VOICE_OPTIONS_H

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

struct VoiceOptions {
    std::string stereo = "mono";  // a layout name
    int separation = 50;          // percent
    std::string voices;           // "A,C", "1,3"; empty: every voice
    std::string solo;             // one voice; empty: none
};

// The layouts in the interface's order (YMMUSIC_STEREO_MONO first): "mono", "abc" ... "cba".
extern const char* const stereoLayoutNames[7];

void addVoiceOptions(CLI::App& command, VoiceOptions& options);

// The layout number of a name of stereoLayoutNames (any case), -1 for another.
int32_t stereoLayoutOf(const std::string& name);

// The voice mask the options give for a song of voiceCount voices (lettered: a register song);
// false with a message naming the voice that the song does not have.
bool voiceMaskOf(const VoiceOptions& options, int voiceCount, bool lettered, uint32_t& mask,
                 std::string& error);

// "A", "B", "C" for a register song's channels, "1" ... "8" for the others' voices.
std::string voiceName(int voice, bool lettered);

#endif

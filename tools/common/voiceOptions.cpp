/*
 * Declares the stereo and voice options on a CLI11 command, then turns what was parsed into a
 * layout number and a voice bit mask. Layout names are checked while parsing; voice names wait for
 * voiceMaskOf, because which ones exist depends on the song. voiceMaskOf splits the list at commas
 * and has voiceOf read each name as a 0-based bit position.
 */
#include "voiceOptions.h"

#include <cctype>

#include <CLI/CLI.hpp>

#include "api/ymMusic.h"

// The index is the layout number that stereoLayoutOf returns, so reordering the names changes what
// each one selects.
const char* const stereoLayoutNames[7] = {"mono", "abc", "acb", "bac", "bca", "cab", "cba"};

namespace {

// The voice one name stands for (0-based), -1 for none.
int voiceOf(const std::string& name, bool lettered)
{
    if (name.size() == 1 && lettered) {
        const char c = char(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'C')
            return c - 'A';
    }
    // Reached by lettered songs too, so C and 3 both give 2; a longer name such as 10 gives -1.
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '8')
        return name[0] - '1';
    return -1;
}

std::string namesOf(int voiceCount, bool lettered)
{
    if (voiceCount <= 1)
        return "its one voice is 1";
    return lettered ? "its voices are A, B and C" : "its voices are 1 to " + std::to_string(voiceCount);
}

} // namespace

int32_t stereoLayoutOf(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t i = 0; i < 7; i++)
        if (lower == stereoLayoutNames[i])
            return i;
    return -1;
}

void addVoiceOptions(CLI::App& c, VoiceOptions& o)
{
    c.add_option("--stereo", o.stereo, "Stereo layout: the channels from left to right (abc, acb, "
                                       "bac, bca, cab, cba), or mono, the engine's own output")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // CLI11 takes an empty string as acceptance. The text keeps its case, so o.stereo
                // may hold ABC.
                return stereoLayoutOf(text) >= 0 ? "" : "not a layout (mono, abc, acb, bac, bca, cab, cba): " + text;
            },
            "LAYOUT"));
    c.add_option("--separation", o.separation, "Stereo separation in percent: 0 is mono on both sides, "
                                               "100 puts the outer channels on one side alone")
        ->capture_default_str()
        ->check(CLI::Range(0, 100));
    CLI::Option* voices = c.add_option("--voices", o.voices, "The voices that sound, as A,C (a register "
                                                             "song's channels) or 1,3 (a tracker song's voices); "
                                                             "by default all");
    c.add_option("--solo", o.solo, "The one voice that sounds (A, B, C or 1 to 8)")->excludes(voices);
}

bool voiceMaskOf(const VoiceOptions& o, int voiceCount, bool lettered, uint32_t& mask,
                 std::string& error)
{
    const std::string& list = o.solo.empty() ? o.voices : o.solo;
    if (list.empty()) {
        mask = YMMUSIC_ALL_VOICES;
        return true;
    }
    mask = 0;
    size_t at = 0;
    // With at <= size a trailing comma still yields an empty name, which is refused below.
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string name = list.substr(at, comma - at);
        const int v = voiceOf(name, lettered);
        // voiceOf knows up to eight voices; the song's count is the tighter bound. On failure mask
        // may already hold the bits of earlier names.
        if (v < 0 || v >= voiceCount) {
            error = "the song has no voice " + (name.empty() ? "\"\"" : name) + " (" + namesOf(voiceCount, lettered) + ")";
            return false;
        }
        // A,C gives 1 | 4 = 5; a repeated name sets the same bit again.
        mask |= 1u << v;
        at = comma + 1;
    }
    return true;
}

std::string voiceName(int voice, bool lettered)
{
    return lettered ? std::string(1, char('A' + voice)) : std::to_string(voice + 1);
}

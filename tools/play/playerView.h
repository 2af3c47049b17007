// The live view of ymtool play: what it shows, and the lines that show it.
#ifndef YM_TOOLS_PLAYER_VIEW_H
#define YM_TOOLS_PLAYER_VIEW_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ViewState {
    size_t index = 0, count = 1; // the file playing and the number of files
    std::string name;            // the file's name, or "(built-in song)"
    std::string title, author, format, driver;
    uint64_t posMs = 0, durationMs = 0;
    bool paused = false, loop = false, filter = true, muted = false;
    // What the level meters show: the chip's channels A, B and C for register-frame songs,
    // else the tracker voices' volumes when known, and the output's level.
    bool chipChannels = true;
    // Volume registers 8 to 10: 0..15, bit 4 set when the channel follows the envelope.
    int volume[3] = {0, 0, 0};
    std::vector<int> voiceVolumes; // tracker voices, 0..63
    int outputLevel = 0;           // the output's peak over the last tenth of a second, 0..1000
    // The voices, each by its name ("A", "1"), and whether it sounds; the stereo layout
    // ("mono", "abc" ...) and separation in percent.
    std::vector<std::pair<std::string, bool>> voices;
    std::string layout = "mono";
    int separation = 50;
    double gainDb = 0;           // what the gain keys set, as --gain does at the start
    std::string status;          // a short message under the bar
};

// The keys of the view, each with what it does ("space pause"), in the order the help
// shows them.
extern const char* const viewKeys[];

// A file's name in at most columns columns: whole when it fits, else with its folders cut
// from the left ("...ers/song.ym") so that the file's own name stays.
std::string shortenedName(const std::string& name, int columns);

// The lines of the view for a terminal of width columns and height rows: each line fits in
// the width, and there are fewer lines than rows (the least needed left out), so that
// drawing them never scrolls the terminal. The keys' help takes as many lines as the width
// needs; every tracker voice has its meter, narrower on a narrow terminal.
std::vector<std::string> viewLines(const ViewState& state, int width, int height);

// Draws the lines over the ones drawn last time (lastCount of them) and returns their number.
int drawView(const std::vector<std::string>& lines, int lastCount);

#endif

// The live view of ymtool play: what it shows, and the lines that show it.
#ifndef YM_TOOLS_PLAYER_VIEW_H
#define YM_TOOLS_PLAYER_VIEW_H

#include <cstdint>
#include <string>
#include <vector>

struct ViewState {
    size_t index = 0, count = 1; // the file playing and the number of files
    std::string name;            // the file's name, or "(built-in song)"
    std::string title, author, format, driver;
    uint32_t posMs = 0, durationMs = 0;
    bool paused = false, loop = false, filter = true, muted = false;
    // Volume registers 8 to 10: 0..15, bit 4 set when the channel follows the envelope.
    int volume[3] = {0, 0, 0};
    std::string status;          // a short message under the bar
};

// The lines of the view, each cut to width columns.
std::vector<std::string> viewLines(const ViewState& state, int width);

// Draws the lines over the ones drawn last time (lastCount of them) and returns their number.
int drawView(const std::vector<std::string>& lines, int lastCount);

// The terminal's width in columns, 80 when it cannot be had.
int terminalWidth();

#endif

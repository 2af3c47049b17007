#include "playerView.h"

#include <algorithm>
#include <cstdio>

#include "textCodec.h"
#include "timeText.h"

namespace {

std::string bar(int filled, int width, char on, char off)
{
    filled = std::clamp(filled, 0, width);
    return std::string(size_t(filled), on) + std::string(size_t(width - filled), off);
}

// A channel's level: its fixed volume, or "envelope" across the bar when the envelope drives it.
std::string level(char name, int reg)
{
    std::string text(1, name);
    text += ' ';
    if (reg & 0x10)
        return text + "[envelope ----]";
    return text + "[" + bar(reg & 0x0f, 15, '#', ' ') + "]";
}

std::string levels(const ViewState& s, int width)
{
    if (s.chipChannels)
        return level('A', s.volume[0]) + "  " + level('B', s.volume[1]) + "  " + level('C', s.volume[2]);
    // Each voice "N [cells] ", 2 to 8 cells, leaving the output meter its 10 cells.
    const int voices = std::max(1, int(s.voiceVolumes.size()));
    const int barCells = std::clamp((width - 1 - 16) / voices - 5, 2, 8);
    std::string line;
    for (size_t v = 0; v < s.voiceVolumes.size(); ++v)
        line += std::to_string(v + 1) + " [" + bar((s.voiceVolumes[v] * barCells + 63) / 64, barCells, '#', ' ') + "] ";
    // The output meter takes the rest of the line, 10 to 40 cells.
    int cells = std::clamp(width - int(line.size()) - 7, 10, 40);
    return line + "out [" + bar(s.outputLevel * cells / 1000, cells, '#', ' ') + "]";
}

// The keys' help in lines of at most columns columns, the keys kept whole.
std::vector<std::string> keyLines(int columns)
{
    std::vector<std::string> lines(1);
    for (size_t k = 0; viewKeys[k]; ++k) {
        const std::string key = viewKeys[k];
        if (!lines.back().empty() && int(lines.back().size() + 2 + key.size()) > columns)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : "  ") + key;
    }
    return lines;
}

} // namespace

const char* const viewKeys[] = {"space pause", "<-/-> 5 s", "up/down 60 s", "l loop", "f filter",
                                "1-8 voices", "s stereo", "+/- gain", "n/p next/previous", "q quit",
                                nullptr};

std::string shortenedName(const std::string& name, int columns)
{
    if (columnsOf(name) <= columns)
        return name;
    // The longest end of the name that starts at a slash and fits after "...".
    const std::string dots = "...";
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        if (columnsOf(name.substr(slash)) + int(dots.size()) <= columns)
            return dots + name.substr(slash);
    const size_t last = name.rfind('/');
    return cutToColumns(last == std::string::npos ? name : dots + name.substr(last), columns);
}

std::vector<std::string> viewLines(const ViewState& s, int width, int height)
{
    auto orDash = [](const std::string& t) { return t.empty() ? std::string("-") : printable(t); };
    std::string times = formatTimeMs(s.posMs, true) + " / " + formatTimeMs(s.durationMs, true);
    // The bar fills the line; below the width of the times it is left out.
    int barWidth = width - 1 - int(times.size()) - 3;
    std::string progress = times;
    if (barWidth >= 4) {
        int filled = s.durationMs ? int(s.posMs * uint64_t(barWidth) / s.durationMs) : 0;
        progress = "[" + bar(filled, barWidth, '=', '-') + "] " + times;
    }
    std::string flags = s.paused ? "paused" : "playing";
    flags += s.loop ? "  loop on" : "  loop off";
    flags += s.filter ? "  filter on" : "  filter off";
    if (s.muted)
        flags += "  muted";
    char gain[32];
    std::snprintf(gain, sizeof gain, "  gain %+g dB", s.gainDb);
    flags += gain;
    // The voices that sound by name, a muted one as "-"; the layout in capitals.
    if (!s.voices.empty()) {
        flags += "  voices";
        for (const auto& [name, heard] : s.voices)
            flags += " " + (heard ? name : std::string("-"));
    }
    if (s.layout == "mono") {
        flags += "  mono";
    } else {
        std::string upper = s.layout;
        for (char& c : upper)
            c = char(c - 'a' + 'A');
        flags += "  stereo " + upper + " " + std::to_string(s.separation) + "%";
    }
    if (!s.status.empty())
        flags += "  " + s.status;

    // Each line with its rank: when the rows are few, the lines of the higher ranks go first.
    struct Line {
        int rank;
        std::string text;
    };
    const int columns = std::max(1, width - 1);
    const std::string counter = "[" + std::to_string(s.index + 1) + "/" + std::to_string(s.count) + "] ";
    std::vector<Line> all = {
        {1, counter + shortenedName(printable(s.name), columns - int(counter.size()))},
        {2, "Title:  " + orDash(s.title)},
        {5, "Author: " + orDash(s.author)},
        {6, "Format: " + orDash(s.format) + ", " + orDash(s.driver)},
        {0, progress},
        {4, levels(s, width)},
        {3, flags},
    };
    for (const std::string& keys : keyLines(columns))
        all.push_back({7, keys});
    // The rows taken by the lines of the lower ranks decide the highest rank drawn.
    const size_t rows = size_t(std::max(1, height - 1));
    int highest = -1;
    for (int rank = 0; rank <= 7; ++rank) {
        size_t count = size_t(std::count_if(all.begin(), all.end(), [&](const Line& l) { return l.rank <= rank; }));
        if (count > rows)
            break;
        highest = rank;
    }
    std::vector<std::string> lines;
    for (const Line& line : all)
        if (line.rank <= std::max(highest, 0))
            // The last column is left free: a line that fills it would wrap on some terminals.
            lines.push_back(cutToColumns(line.text, columns));
    return lines;
}

int drawView(const std::vector<std::string>& lines, int lastCount)
{
    std::string out;
    if (lastCount > 0)
        out += "\x1b[" + std::to_string(lastCount) + "A";
    for (const std::string& line : lines)
        out += "\r" + line + "\x1b[K\n";
    // Lines of an earlier, taller view are cleared.
    if (lastCount > int(lines.size()))
        out += "\x1b[J";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return int(lines.size());
}

/*
 * Turns a snapshot of the player's state into lines of text and paints them in place on a
 * terminal. viewLines builds the lines and cuts them to the given width; drawView writes them and
 * returns how many it wrote. The caller must hand that number back on the next draw, because
 * nothing is remembered here between calls.
 */
#include "playerView.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

#include "textCodec.h"
#include "timeText.h"

namespace {

std::string bar(int filled, int width, char on, char off)
{
    // Both ends are clamped because a negative count cast to size_t would ask for an enormous
    // string.
    if (filled < 0)
        filled = 0;
    if (filled > width)
        filled = width;
    return std::string(size_t(filled), on) + std::string(size_t(width - filled), off);
}

// A channel's level: its fixed volume, or "env" across the bar when the envelope drives it.
std::string level(char name, int reg)
{
    std::string text(1, name);
    text += ' ';
    if (reg & 0x10)
        return text + "[envelope ----]";
    return text + "[" + bar(reg & 0x0f, 15, '#', ' ') + "]";
}

} // namespace

std::vector<std::string> viewLines(const ViewState& s, int width)
{
    std::vector<std::string> lines;
    auto orDash = [](const std::string& t) { return t.empty() ? std::string("-") : printable(t); };
    lines.push_back("[" + std::to_string(s.index + 1) + "/" + std::to_string(s.count) + "] " + printable(s.name));
    lines.push_back("Title:  " + orDash(s.title));
    lines.push_back("Author: " + orDash(s.author));
    lines.push_back("Format: " + orDash(s.format) + ", " + orDash(s.driver));

    std::string times = formatTimeMs(s.posMs, true) + " / " + formatTimeMs(s.durationMs, true);
    // The 3 is the two brackets and the space before the times.
    int barWidth = width - int(times.size()) - 3;
    if (barWidth > 60)
        barWidth = 60;
    if (barWidth < 10)
        barWidth = 10;
    // The product needs 64 bits: with a 60-column bar, 32 would overflow after about 20 hours. At
    // 90,000 of 180,000 ms, 30 columns are filled.
    int filled = s.durationMs ? int(uint64_t(s.posMs) * uint64_t(barWidth) / s.durationMs) : 0;
    lines.push_back("[" + bar(filled, barWidth, '=', '-') + "] " + times);

    lines.push_back(level('A', s.volume[0]) + "  " + level('B', s.volume[1]) + "  " + level('C', s.volume[2]));
    std::string flags = s.paused ? "paused" : "playing";
    flags += s.loop ? "  loop on" : "  loop off";
    flags += s.filter ? "  filter on" : "  filter off";
    if (s.muted)
        flags += "  muted";
    if (!s.status.empty())
        flags += "  " + s.status;
    lines.push_back(flags);
    lines.push_back("space pause  <-/-> 5 s  up/down 60 s  l loop  f filter  n/p next/previous  q quit");
    // A line that wrapped would take two rows, and drawView, which climbs one row per line, would
    // then stop short.
    for (std::string& line : lines)
        line = cutToColumns(line, width);
    return lines;
}

int drawView(const std::vector<std::string>& lines, int lastCount)
{
    std::string out;
    if (lastCount > 0)
        out += "\x1b[" + std::to_string(lastCount) + "A";
    // The erase after each line removes what is left of a longer one drawn there before.
    for (const std::string& line : lines)
        out += "\r" + line + "\x1b[K\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    return int(lines.size());
}

int terminalWidth()
{
    winsize w{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) == 0 && w.ws_col > 0)
        return w.ws_col;
    return 80;
}

// Times on the command line and in the view: milliseconds, read from and written as text.
#ifndef YM_TOOLS_TIME_TEXT_H
#define YM_TOOLS_TIME_TEXT_H

#include <cstdint>
#include <optional>
#include <string>

// The forms every time option takes, in one line for the help.
const char* const timeSyntax = "S[.sss], Ns, Nms, Nm, M:SS[.sss] or H:MM:SS[.sss]";

// Reads a time in one of the forms of timeSyntax into milliseconds: "90", "90.5", "1.5s",
// "500ms", "2m", "1:30", "1:30.250", "1:02:03". Digits after the thousandths are dropped.
// Nothing for a text that is none of these or that does not fit in 32 bits of milliseconds.
std::optional<uint32_t> parseTimeMs(const std::string& text);

// "m:ss", or "h:mm:ss" from an hour on, truncated to whole seconds, or with tenths to tenths
// of a second ("m:ss.t").
std::string formatTimeMs(uint64_t ms, bool tenths = false);

// The number of output samples in ms milliseconds at rate samples per second, rounded down;
// the largest number for times beyond any that could be rendered.
uint64_t msToSamples(uint64_t ms, uint32_t rate);

#endif

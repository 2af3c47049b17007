/*
 * Converts between time text, milliseconds and sample counts. Parsing answers malformed or too
 * large text with no value instead of clamping it, while the conversion to samples caps at the
 * largest 64-bit value.
 */
#include "timeText.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// Reads the digits of text[from, to) as a whole number; false when there are none or too many.
bool readWhole(const std::string& text, size_t from, size_t to, uint64_t& value)
{
    // Ten digits at most keep the value far below 64 bits, even after the later factors of 3600
    // and 1000.
    if (from >= to || to - from > 10)
        return false;
    value = 0;
    for (size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + uint64_t(text[i] - '0');
    }
    return true;
}

} // namespace

// Accepts "1500ms", "90", "1:30.5" (90500 ms) and "1:02:03" (3723000 ms). A field without digits
// is refused, as in ".5" or "1::2".
std::optional<uint32_t> parseTimeMs(const std::string& text)
{
    uint64_t ms = 0;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "ms") == 0) {
        if (!readWhole(text, 0, text.size() - 2, ms))
            return std::nullopt;
    } else {
        // Seconds with an optional fraction, behind at most two "h:" and "m:" fields.
        size_t dot = text.find('.');
        size_t end = dot == std::string::npos ? text.size() : dot;
        std::vector<uint64_t> fields;
        size_t start = 0;
        for (;;) {
            size_t colon = text.find(':', start);
            // A colon behind the dot is no separator; it later fails the digit check of the
            // fraction.
            size_t stop = colon == std::string::npos || colon > end ? end : colon;
            uint64_t v;
            if (!readWhole(text, start, stop, v))
                return std::nullopt;
            fields.push_back(v);
            if (stop == end)
                break;
            start = stop + 1;
        }
        if (fields.size() > 3)
            return std::nullopt;
        // The first field may pass 59, so "90:00" is 5400 seconds.
        for (size_t i = 1; i < fields.size(); ++i)
            if (fields[i] >= 60)
                return std::nullopt;
        uint64_t seconds = 0;
        for (uint64_t f : fields)
            seconds = seconds * 60 + f;
        ms = seconds * 1000;
        if (dot != std::string::npos) {
            // Fraction digits beyond milliseconds are dropped.
            if (dot + 1 >= text.size())
                return std::nullopt;
            uint64_t scale = 100;
            for (size_t i = dot + 1; i < text.size(); ++i) {
                if (!std::isdigit(static_cast<unsigned char>(text[i])))
                    return std::nullopt;
                ms += uint64_t(text[i] - '0') * scale;
                // The scale runs 100, 10, 1, 0: in "1.2349" the 9 adds nothing but must still be a
                // digit.
                scale /= 10;
            }
        }
    }
    if (ms > UINT32_MAX)
        return std::nullopt;
    return uint32_t(ms);
}

// Cuts and never rounds up: with tenths, 59999 ms gives "0:59.9" and 3661500 ms "1:01:01.5".
std::string formatTimeMs(uint32_t ms, bool tenths)
{
    uint32_t s = ms / 1000;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%u:%02u", s / 60, s % 60);
    std::string out = text;
    if (tenths)
        out += "." + std::to_string(ms / 100 % 10);
    return out;
}

uint64_t msToSamples(uint64_t ms, uint32_t rate)
{
    // Whole seconds and the rest apart, so that no product passes 64 bits short of the limit.
    uint64_t seconds = ms / 1000;
    // A rate of 0 skips the division and yields 0 samples. For 1500 ms at 44100 the sum is 44100 +
    // 22050 = 66150.
    if (rate && seconds > UINT64_MAX / rate / 2)
        return UINT64_MAX;
    return seconds * rate + ms % 1000 * rate / 1000;
}

#include "timeText.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// Reads the digits of text[from, to) as a whole number; false when there are none or too many.
bool readWhole(const std::string& text, size_t from, size_t to, uint64_t& value)
{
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

// Reads "N" or "N.ddd" (digits after the dot beyond the thousandths dropped) as thousandths
// of the unit; false for anything else.
bool readDecimal(const std::string& text, uint64_t& thousandths)
{
    size_t dot = text.find('.');
    size_t end = dot == std::string::npos ? text.size() : dot;
    uint64_t whole;
    if (!readWhole(text, 0, end, whole))
        return false;
    thousandths = whole * 1000;
    if (dot == std::string::npos)
        return true;
    if (dot + 1 >= text.size())
        return false;
    uint64_t scale = 100;
    for (size_t i = dot + 1; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        thousandths += uint64_t(text[i] - '0') * scale;
        scale /= 10;
    }
    return true;
}

bool endsWith(const std::string& text, const char* suffix, size_t length)
{
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// "M:SS[.sss]" or "H:MM:SS[.sss]": the minutes and seconds fields below 60.
bool readClock(const std::string& text, uint64_t& ms)
{
    std::vector<uint64_t> fields;
    size_t start = 0;
    size_t colon;
    while ((colon = text.find(':', start)) != std::string::npos) {
        uint64_t v;
        if (!readWhole(text, start, colon, v))
            return false;
        fields.push_back(v);
        start = colon + 1;
    }
    uint64_t secondsMs;
    if (fields.empty() || fields.size() > 2 || !readDecimal(text.substr(start), secondsMs))
        return false;
    // The seconds field has two digits, the minutes field behind an hour field too.
    size_t dot = text.find('.', start);
    if ((dot == std::string::npos ? text.size() : dot) - start != 2 || secondsMs >= 60000)
        return false;
    if (fields.size() == 2 && (fields[1] >= 60 || text.find(':') + 3 != text.rfind(':')))
        return false;
    uint64_t minutes = fields.size() == 2 ? fields[0] * 60 + fields[1] : fields[0];
    ms = minutes * 60000 + secondsMs;
    return true;
}

} // namespace

std::optional<uint32_t> parseTimeMs(const std::string& text)
{
    uint64_t ms = 0;
    if (text.find(':') != std::string::npos) {
        if (!readClock(text, ms))
            return std::nullopt;
    } else if (endsWith(text, "ms", 2)) {
        if (!readWhole(text, 0, text.size() - 2, ms))
            return std::nullopt;
    } else if (endsWith(text, "m", 1)) {
        if (!readDecimal(text.substr(0, text.size() - 1), ms))
            return std::nullopt;
        ms *= 60;
    } else if (!readDecimal(endsWith(text, "s", 1) ? text.substr(0, text.size() - 1) : text, ms)) {
        return std::nullopt;
    }
    if (ms > UINT32_MAX)
        return std::nullopt;
    return uint32_t(ms);
}

std::string formatTimeMs(uint64_t ms, bool tenths)
{
    const unsigned long long s = ms / 1000;
    char text[48];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", s / 60, s % 60);
    std::string out = text;
    if (tenths)
        out += "." + std::to_string(ms / 100 % 10);
    return out;
}

uint64_t msToSamples(uint64_t ms, uint32_t rate)
{
    // Whole seconds and the rest apart, so that no product passes 64 bits short of the limit.
    uint64_t seconds = ms / 1000;
    if (rate && seconds > UINT64_MAX / rate / 2)
        return UINT64_MAX;
    return seconds * rate + ms % 1000 * rate / 1000;
}

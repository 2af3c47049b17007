/*
 * Defines shared command line options on CLI11, pairing each with a check that refuses bad text
 * before the value is stored. The size parser serves both the check and the callback of
 * --max-size, so the two cannot disagree.
 */
#include "commandOptions.h"

#include <CLI/CLI.hpp>

#include "timeText.h"
#include "songs/songFile.h"

std::optional<uint64_t> parseByteSize(const std::string& text)
{
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        digits++;
    // Twelve digits at most keep stoull within 64 bits, and at most one character may follow as
    // the unit.
    if (digits == 0 || digits > 12 || text.size() - digits > 1)
        return std::nullopt;
    uint64_t value = std::stoull(text.substr(0, digits));
    const std::string unit = text.substr(digits);
    const int shift = unit.empty() ? 0 : unit == "K" || unit == "k" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : -1;
    // Compared before shifting so that no bits are lost: "64M" gives 67108864, while
    // "17179869184G" would be 2^64 and is refused.
    if (shift < 0 || value > (UINT64_MAX >> shift))
        return std::nullopt;
    return value << shift;
}

const CLI::Validator sizeText(
    [](std::string& text) -> std::string {
        // An empty string tells CLI11 that the text is accepted.
        return parseByteSize(text) ? "" : "not a size (bytes, or a number with K, M or G): " + text;
    },
    "SIZE");

const CLI::Validator timeText(
    [](std::string& text) -> std::string {
        return parseTimeMs(text) ? "" : "not a time (" + std::string(timeSyntax) + "): " + text;
    },
    "TIME");

void addMaxSize(CLI::App& command, uint64_t& limit, const std::string& help)
{
    // The dereference relies on sizeText having passed, as CLI11 runs checks before the callback.
    // limit is held by reference and must outlive parsing.
    command
        .add_option_function<std::string>(
            "--max-size", [&limit](const std::string& v) { limit = *parseByteSize(v); },
            help + " (default " + std::to_string(ym::defaultInputLimit >> 20) + "M)")
        ->check(sizeText);
}

void addRateAndGain(CLI::App& command, unsigned& rate, double& gainDb, const std::string& help)
{
    command.add_option("--rate", rate, help)->check(CLI::Range(8000u, 192000u));
    command.add_option("--gain", gainDb, "Gain in dB; samples past full scale are clipped and counted")
        ->capture_default_str()
        ->check(CLI::Range(-60.0, 60.0));
}

void addJobs(CLI::App& command, unsigned& jobs, const std::string& what)
{
    command.add_option("-j,--jobs", jobs, what + " at the same time, 0 for one per core")
        ->capture_default_str()
        ->check(CLI::Range(0u, 1024u));
}

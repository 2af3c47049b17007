// Options that several of ymtool's commands take, each defined once with its check.
#ifndef YM_TOOLS_COMMAND_OPTIONS_H
#define YM_TOOLS_COMMAND_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
class Validator;
}

// Accepts the time forms parseTimeMs reads (timeText.h), shown as TIME in the help.
extern const CLI::Validator timeText;

// A size in bytes, with an optional K, M or G (powers of 1024); none when text is not one.
std::optional<uint64_t> parseByteSize(const std::string& text);

// Accepts the sizes parseByteSize reads, shown as SIZE in the help.
extern const CLI::Validator sizeText;

// --max-size SIZE into limit, with help (the default, the song layer's limit, is said after it).
void addMaxSize(CLI::App& command, uint64_t& limit, const std::string& help);

// --rate HZ, resampled from the engine's rate (8,000 to 192,000, 0 untouched), said by help,
// and --gain DB (-60 to 60).
void addRateAndGain(CLI::App& command, unsigned& rate, double& gainDb, const std::string& help);

// -j,--jobs N: how many jobs run at the same time, 0 for one per core; what is what they are
// ("Files rendered").
void addJobs(CLI::App& command, unsigned& jobs, const std::string& what);

#endif

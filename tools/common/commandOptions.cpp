#include "commandOptions.h"

#include <CLI/CLI.hpp>

#include "timeText.h"

const CLI::Validator timeText(
    [](std::string& text) -> std::string {
        return parseTimeMs(text) ? "" : "not a time (" + std::string(timeSyntax) + "): " + text;
    },
    "TIME");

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

/*
 * Holds one verbosity level for the whole process and prints to standard error what that level
 * allows. The callbacks set up in addVerbosity change it while CLI11 parses the command line;
 * notice and verboseLine test it and hand what passes to say.
 */
#include "messages.h"

#include <cstdio>
#include <mutex>

#include <CLI/CLI.hpp>

namespace {

Verbosity level = Verbosity::normal;
// Lines from worker threads come out whole.
std::mutex lineLock;

void say(const std::string& line)
{
    std::lock_guard<std::mutex> guard(lineLock);
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

void addVerbosity(CLI::App& command)
{
    // Kept in a variable because excludes, below, needs the option to name it.
    CLI::Option* quiet = command.add_flag_callback(
        "-q,--quiet", [] { level = Verbosity::quiet; }, "Say errors only: no notices or hints");
    command.add_flag_callback(
        "-v,--verbose", [] { level = Verbosity::verbose; },
        "Say a line per file and a closing count of the files written and failed")
        ->excludes(quiet);
}

Verbosity verbosity()
{
    return level;
}

void notice(const std::string& line)
{
    if (level != Verbosity::quiet)
        say(line);
}

void verboseLine(const std::string& line)
{
    if (level == Verbosity::verbose)
        say(line);
}

void verboseTally(size_t done, size_t failed, const char* verb)
{
    verboseLine(std::to_string(done) + " " + verb + ", " + std::to_string(failed) + " failed");
}

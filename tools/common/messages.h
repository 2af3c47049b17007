// How much ymtool says on standard error besides its errors: -q/--quiet drops the notices and
// hints, -v/--verbose adds a line per file and a closing count. Errors are always said.
#ifndef YM_TOOLS_MESSAGES_H
#define YM_TOOLS_MESSAGES_H

#include <cstddef>
#include <string>

namespace CLI {
class App;
}

enum class Verbosity { quiet, normal, verbose };

// -q/--quiet and -v/--verbose on the command (each excludes the other).
void addVerbosity(CLI::App& command);

Verbosity verbosity();

// A notice or hint ("playing muted", "samples clipped"): on standard error unless quiet.
void notice(const std::string& line);

// With --verbose only: a line about one file.
void verboseLine(const std::string& line);

// With --verbose only: the closing "N written, M failed" (verb in place of "written" for the
// commands that write nothing: "played", "read").
void verboseTally(size_t done, size_t failed, const char* verb = "written");

#endif

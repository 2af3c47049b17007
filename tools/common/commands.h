// What ymtool's commands have in common: their exit codes, the engine's rate, and running
// jobs on worker threads. Each command's run function (its folder's header) returns the process's exit code: 0 when every file went
// well, 1 when any failed (after the others have run), 2 for a usage error found after the
// command line was read.
#ifndef YM_TOOLS_COMMANDS_H
#define YM_TOOLS_COMMANDS_H

#include <functional>
#include <string>

#include "api/ymMusic.h"

enum ExitCode { exitOk = 0, exitFailure = 1, exitUsage = 2 };

// The engine's output rate, samples per second, mono.
const int outputRate = YMMUSIC_SAMPLE_RATE;

// Runs one job of a worker thread, where an exception would end the program: an exception
// (out of memory) becomes the job's error and false, as main does for the command itself. A job
// that fails without saying why has the error "failed".
bool runCaught(const std::function<bool(std::string& error)>& job, std::string& error);

// Runs work(index) for every index below count, on as many threads at once as jobs says (0: one
// per core), the calling thread one of them, each thread taking the next index until none is
// left; returns when every one is done.
void runOnWorkers(unsigned jobs, size_t count, const std::function<void(size_t index)>& work);

#ifdef _WIN32
// What the build for Windows cannot do for want of a library: "WHAT needs LIBRARY, which this
// build for Windows does not have", the one line such a command fails with (exit 1).
std::string missingLibrary(const std::string& what, const char* library);
#endif

// Flushes standard output. The reason of the first failure is kept: the command's exit
// reports it (main.cpp checks standard output once every command is done).
void flushStandardOutput();

#endif

// Shell completion for ymtool, written from its own option table (the CLI11 app that parses the
// command line), so that what a shell completes is what ymtool takes: the commands, each
// command's options, the values of an option that takes one of a set ({wav,flac,...} in the
// help), and files: songs, folders and playlists where a command takes songs (its "files"),
// any file elsewhere.
#ifndef YM_TOOLS_COMPLETION_SCRIPT_H
#define YM_TOOLS_COMPLETION_SCRIPT_H

#include <string>

namespace CLI {
class App;
}

// The script for shell ("bash" or "fish"); empty for another shell.
std::string completionScript(const CLI::App& app, const std::string& shell);

#endif

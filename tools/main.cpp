// ymtool: plays, renders, inspects and packs chip-music songs through the engine's C interface.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "commands.h"
#include "messages.h"
#include "signals.h"
#include "timeText.h"
#include "archive/archiveCommands.h"
#include "completion/completionScript.h"
#include "info/infoCommand.h"
#include "play/playCommand.h"
#include "render/renderCommand.h"
#include "show/showCommand.h"
#ifdef _WIN32
#include "windowsText.h"
#endif

namespace {

// Shown under the general help; the numbers have to agree with exitOk, exitFailure and exitUsage.
const char* const exitCodes = "Exit status: 0 every file went well, 1 a file failed, 2 usage error.";

// The errno of the first failed flush, 0 while there was none. It is kept because ferror tells
// later that writing failed but not why, and errno will have changed by then.
int firstOutputError = 0;

// What every command's output comes to: written out and closed without error, or exit 1 with
// the reason. A standard output that was closed before the start (>&-) fails only when the
// command wrote to it.
int finishStandardOutput(int code)
{
    flushStandardOutput();
    // ferror also catches a write that failed outside flushStandardOutput; its reason is no longer
    // known, so EIO stands in for it.
    bool failed = firstOutputError != 0 || std::ferror(stdout);
    int reason = firstOutputError ? firstOutputError : EIO;
    // Closing can report an error that flushing did not. EBADF is let pass because a descriptor
    // closed from the start matters only if something was written, and then the flush above has
    // already failed. After this call stdout can no longer be used.
    if (!failed && std::fclose(stdout) != 0 && errno != EBADF) {
        failed = true;
        reason = errno;
    }
    if (!failed)
        return code;
    // From here the command's own code is dropped: a run that went well but could not deliver its
    // output exits with 1.
    std::fprintf(stderr, "ymtool: standard output: %s\n", std::strerror(reason));
    return exitFailure;
}

// `ymtool song.lzh`: a first argument that names no command but an existing file, folder or
// playlist is played, as `ymtool play song.lzh` would. A command's name wins over a file of
// that name.
std::vector<char*> withDefaultCommand(int argc, char** argv, const CLI::App& app)
{
    std::vector<char*> args(argv, argv + argc);
    static char play[] = "play";
    // -q and -v may come first: they are play's too.
    int first = 1;
    while (first < argc && (!std::strcmp(argv[first], "-q") || !std::strcmp(argv[first], "--quiet") ||
                            !std::strcmp(argv[first], "-v") || !std::strcmp(argv[first], "--verbose")))
        first++;
    if (first >= argc || argv[first][0] == '-')
        return args;
    for (const CLI::App* command : app.get_subcommands({}))
        if (command->check_name(argv[first]))
            return args;
    std::error_code ec;
    if (std::filesystem::exists(argv[first], ec))
        args.insert(args.begin() + 1, play);
    return args;
}

int runCommand(int argc, char** argv)
{
    installSignalHandlers();
    CLI::App app("Plays, renders, inspects, draws and packs YM2149 chip-music songs.", "ymtool");
    // The version is the interface header's, as every front reports it.
    app.set_version_flag("--version", "ymtool " YMMUSIC_VERSION_STRING);
    app.require_subcommand(1);
    // Options are -x and --name on every system: on Windows too a "/" starts a path (CLI11
    // would take "/name" for an option there), and the commands inherit this.
    app.allow_windows_style_options(false);
    const std::string times = std::string("Times: ") + timeSyntax + ".";
    app.footer(times + "\n" + exitCodes);
    PlayOptions play;
    RenderOptions render;
    InfoOptions info;
    PackOptions pack, unpack;
    addPlay(app, play);
    addRender(app, render);
    addInfo(app, info);
    addPack(app, pack);
    ShowOptions show;
    addShow(app, show);
    addUnpack(app, unpack);
    // Each command's help ends with the time syntax when it takes a TIME, and the exit codes.
    for (CLI::App* command : app.get_subcommands({})) {
        addVerbosity(*command);
        const auto options = command->get_options();
        const bool takesTimes = std::any_of(options.begin(), options.end(),
                                            [](const CLI::Option* o) { return o->get_type_name().find("TIME") != std::string::npos; });
        std::string own = command->get_footer() == app.get_footer() ? "" : command->get_footer() + "\n\n";
        command->footer(own + (takesTimes ? times + "\n" : "") + exitCodes);
    }
    // `ymtool --completion SHELL` writes the shell's completion script from the options above;
    // the build installs what it writes.
    if (argc == 3 && std::strcmp(argv[1], "--completion") == 0) {
        std::string script = completionScript(app, argv[2]);
        if (script.empty()) {
            std::fprintf(stderr, "ymtool: --completion takes bash or fish\n");
            return exitUsage;
        }
        std::fputs(script.c_str(), stdout);
        return exitOk;
    }
    std::vector<char*> args = withDefaultCommand(argc, argv, app);
    try {
        app.parse(int(args.size()), args.data());
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? exitOk : exitUsage;
    }
    if (app.got_subcommand("play"))
        return runPlay(play);
    if (app.got_subcommand("render"))
        return runRender(render);
    if (app.got_subcommand("info"))
        return runInfo(info);
    if (app.got_subcommand("show"))
        return runShow(show);
    if (app.got_subcommand("pack"))
        return runPack(pack);
    return runUnpack(unpack);
}

} // namespace

// Flushes what a command has printed so far and remembers a failure for finishStandardOutput,
// which turns it into the exit status. The caller itself is not told.
void flushStandardOutput()
{
    // A later failure does not replace the first reason; EIO serves when the library left errno at
    // 0.
    if (std::fflush(stdout) != 0 && firstOutputError == 0)
        firstOutputError = errno ? errno : EIO;
}

int main(int argc, char** argv)
{
#ifdef _WIN32
    startWindowsProcess(argc, argv);
#endif
    int code;
    try {
        code = runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ymtool: out of memory\n");
        code = exitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ymtool: %s\n", e.what());
        code = exitFailure;
    }
    code = finishStandardOutput(code);
    // What a failed run made for its outputs and left empty goes with it.
    if (code != exitOk)
        removeEmptyMadeFolders();
    return code;
}

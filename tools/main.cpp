// ymtool: plays, renders, inspects and packs chip-music songs through the engine's C interface.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

#include "commandOptions.h"
#include "commands.h"
#include "signals.h"
#include "timeText.h"
#include "render/soundFileWriter.h"
#include "show/showCommand.h"

namespace {

const char* const exitCodes = "Exit status: 0 every file went well, 1 a file failed, 2 usage error.";

void addPlay(CLI::App& app, PlayOptions& o)
{
    CLI::App* c = app.add_subcommand("play", "Play songs in turn, with a live view in a terminal");
    c->footer("Plays the songs in turn, the built-in song when none is given. In a terminal a "
              "live view shows the song, its progress and levels. Keys: space pause, left/right "
              "5 s, up/down 60 s, l loop, f filter, n/p next/previous file, q or Escape quit. "
              "Without a terminal one \"now playing\" line per file goes to standard error.");
    c->add_option("files", o.files, "Song files, folders (every song under them) or .m3u/.m3u8 "
                                    "playlists");
    c->add_option("--loop", o.loop, "Times to play each song's loop again after its first play, "
                                    "-1 forever")
        ->capture_default_str()
        ->check(CLI::Range(-1, 1000000));
    c->add_option("--seek", o.seek, "Start each song at this time")->capture_default_str()->check(timeText);
    c->add_flag("--shuffle", o.shuffle, "Play the songs in a random order");
    c->add_option("--seed", o.seed, "Seed of the --shuffle order, for an order that repeats; "
                                    "by default a new order each time");
    c->add_flag("--no-filter", o.noFilter, "Switch the chip's low-pass filter off");
    c->add_flag("--muted", o.muted, "Play in real time without opening an audio device");
    c->add_flag("--require-audio", o.requireAudio, "Fail when no audio device can be opened "
                                                   "instead of playing muted");
    addRateAndGain(*c, o.rate, o.gainDb, "Samples per second of the device, resampled from 44,100 at "
                                         "very high quality; by default 44,100 untouched");
}

void addRender(CLI::App& app, RenderOptions& o)
{
    CLI::App* c = app.add_subcommand("render", "Render songs to sound files or standard output");
    c->footer("Renders 44,100 samples per second, mono (48,000 for Opus), to WAV, FLAC, Ogg Vorbis, "
              "Opus or MP3 files tagged with the song's texts, or raw signed 16-bit little-endian "
              "samples. Several files, or a folder, render in parallel into a folder given as "
              "-o DIR/, which mirrors the folders of the inputs. Each file is written under a "
              "temporary name and renamed when complete; WAV past 4 GiB is RF64.");
    c->add_option("files", o.files, "Song files, folders or playlists; - reads one song from "
                                    "standard input")
        ->required();
    c->add_option("-o,--output", o.output, "Output file, - for standard output (raw samples, or "
                                           "--format wav with a streamed header; never a terminal), "
                                           "or a directory (ending in / or existing) for one file per song")
        ->required();
    c->add_option("--format", o.format, "Output format; by default the output's extension "
                                        "decides, wav inside a directory. ogg, opus and mp3 where "
                                        "the sound-file library can write them")
        ->check(CLI::IsMember({"wav", "flac", "ogg", "opus", "mp3", "raw"}));
    c->add_option("--length", o.length, "Length of each output; by default the song with its "
                                        "loops. Without --loop the song's end comes first")
        ->check(timeText);
    c->add_option("--loop", o.loop, "Times to play the song's loop again after its first play, "
                                    "-1 forever (with --length)")
        ->capture_default_str()
        ->check(CLI::Range(-1, 1000000));
    c->add_option("--fade", o.fade, "Fade out over this time at the end of each output")
        ->capture_default_str()
        ->check(timeText);
    c->add_flag("--no-filter", o.noFilter, "Switch the chip's low-pass filter off");
    c->add_flag("-f,--force", o.force, "Overwrite output files that exist");
    addJobs(*c, o.jobs, "Files rendered");
    addRateAndGain(*c, o.rate, o.gainDb, "Samples per second of the output, resampled from 44,100 at "
                                         "very high quality; by default 44,100 untouched (48,000 for Opus)");
    c->add_option("--quality", o.quality, "Quality of ogg, opus and mp3, 0 (smallest) to 10 (best); "
                                          "default " + std::to_string(int(defaultQuality)))
        ->check(CLI::Range(0.0, 10.0));
}

void addInfo(CLI::App& app, InfoOptions& o)
{
    CLI::App* c = app.add_subcommand("info", "Show what songs hold");
    c->footer("Shows title, author, comment, format, driver, duration, frames, frame rate, "
              "the loop frame that plays, chip clock, attributes, drums, archive and sizes.");
    c->add_option("files", o.files, "Song files, folders or playlists")->required();
    auto* json = c->add_flag("--json", o.json, "Print one JSON document: an array of one object "
                                               "per file, failed files with their message");
    c->add_flag("--json-lines", o.jsonLines, "Print one JSON object per file, one per line, "
                                             "as each file is read")
        ->excludes(json);
    c->add_option("--loop", o.loop, "Also show the length and passes of a render with this --loop")
        ->check(CLI::Range(0, 1000000));
}

// A size in bytes, with an optional K, M or G (powers of 1024).
std::optional<uint64_t> parseByteSize(const std::string& text)
{
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        digits++;
    if (digits == 0 || digits > 12 || text.size() - digits > 1)
        return std::nullopt;
    uint64_t value = std::stoull(text.substr(0, digits));
    const std::string unit = text.substr(digits);
    const int shift = unit.empty() ? 0 : unit == "K" || unit == "k" ? 10 : unit == "M" ? 20 : unit == "G" ? 30 : -1;
    if (shift < 0 || value > (UINT64_MAX >> shift))
        return std::nullopt;
    return value << shift;
}

const CLI::Validator sizeText(
    [](std::string& text) -> std::string {
        return parseByteSize(text) ? "" : "not a size (bytes, or a number with K, M or G): " + text;
    },
    "SIZE");

void addPack(CLI::App& app, PackOptions& o, bool pack)
{
    CLI::App* c = pack ? app.add_subcommand("pack", "Pack a file into a level-0 -lh5- archive of one "
                                                    "member, the archive the engine loads. The member "
                                                    "carries the input's modification time "
                                                    "(SOURCE_DATE_EPOCH, when set, instead).")
                       : app.add_subcommand("unpack", "Unpack an LHA archive (header levels 0 to 2, "
                                                      "methods -lh0-, -lh5-, -lh6- and -lh7-): its "
                                                      "member to a file, or every member into a "
                                                      "folder given as DIR/. A member is kept only "
                                                      "when its CRC-16 matches.");
    c->add_option("input", o.input, "File to read, - for standard input")->required();
    c->add_option("output", o.output, pack ? "Archive to write, - for standard output"
                                           : "File to write, - for standard output, or a folder "
                                             "(ending in / or existing) for every member")
        ->required();
    c->add_flag("-f,--force", o.force, "Overwrite output files that exist");
    c->add_option_function<std::string>(
         "--max-size", [&o](const std::string& v) { o.maxSize = *parseByteSize(v); },
         pack ? "Largest input to pack (default 256M)"
              : "Largest member to unpack, as its header declares it, and largest archive to "
                "read (default 256M)")
        ->check(sizeText);
    if (pack)
        c->add_option("--name", o.name, "The member's name; by default the input's (for "
                                        "standard input the output's, ending in .ym)");
}

int firstOutputError = 0;

// What every command's output comes to: written out and closed without error, or exit 1 with
// the reason. A standard output that was closed before the start (>&-) fails only when the
// command wrote to it.
int finishStandardOutput(int code)
{
    flushStandardOutput();
    bool failed = firstOutputError != 0 || std::ferror(stdout);
    int reason = firstOutputError ? firstOutputError : EIO;
    if (!failed && std::fclose(stdout) != 0 && errno != EBADF) {
        failed = true;
        reason = errno;
    }
    if (!failed)
        return code;
    std::fprintf(stderr, "ymtool: standard output: %s\n", std::strerror(reason));
    return exitFailure;
}

int runCommand(int argc, char** argv)
{
    installSignalHandlers();
    CLI::App app("Plays, renders, inspects, draws and packs YM2149 chip-music songs.", "ymtool");
    app.set_version_flag("--version", "ymtool " YM_VERSION);
    app.require_subcommand(1);
    app.footer(std::string("Times: ") + timeSyntax + ".\n" + exitCodes);
    PlayOptions play;
    RenderOptions render;
    InfoOptions info;
    PackOptions pack, unpack;
    addPlay(app, play);
    addRender(app, render);
    addInfo(app, info);
    addPack(app, pack, true);
    ShowOptions show;
    addShow(app, show);
    addPack(app, unpack, false);
    try {
        app.parse(argc, argv);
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

bool runCaught(const std::function<bool(std::string& error)>& job, std::string& error)
{
    try {
        if (job(error))
            return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty())
        error = "failed";
    return false;
}

void runOnWorkers(unsigned jobs, size_t count, const std::function<void(size_t index)>& work)
{
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    size_t threads = std::min<size_t>(jobs ? jobs : cores, count);
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back(worker);
    worker();
    for (std::thread& w : workers)
        w.join();
}

void flushStandardOutput()
{
    if (std::fflush(stdout) != 0 && firstOutputError == 0)
        firstOutputError = errno ? errno : EIO;
}

int main(int argc, char** argv)
{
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
    return finishStandardOutput(code);
}

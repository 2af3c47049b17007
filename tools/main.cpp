// ymtool: plays, renders, inspects and packs chip-music songs through the engine's C interface.
#include <CLI/CLI.hpp>

#include "commands.h"
#include "showCommand.h"
#include "timeText.h"

namespace {

// Accepts the forms parseTimeMs reads.
const CLI::Validator timeText(
    [](std::string& text) -> std::string {
        return parseTimeMs(text) ? "" : "not a time (seconds, m:ss[.mmm] or NNNms): " + text;
    },
    "TIME");

void addPlay(CLI::App& app, PlayOptions& o)
{
    CLI::App* c = app.add_subcommand("play", "Play songs in turn, with a live view in a terminal "
                                             "(the built-in song when no file is given). Keys: space "
                                             "pause, left/right 5 s, up/down 60 s, l loop, f filter, "
                                             "n/p next/previous file, q quit.");
    c->add_option("files", o.files, "Song files, raw or in a level-0 -lh5- archive");
    c->add_option("--loop", o.loop, "Times to repeat each song after its first play, -1 forever")
        ->capture_default_str()
        ->check(CLI::Range(-1, 1000000));
    c->add_option("--seek", o.seek, "Start each song at this time")->capture_default_str()->check(timeText);
    c->add_flag("--no-filter", o.noFilter, "Switch the chip's low-pass filter off");
    c->add_flag("--muted", o.muted, "Play in real time without opening an audio device");
    c->add_flag("--require-audio", o.requireAudio, "Fail when no audio device can be opened "
                                                   "instead of playing muted");
}

void addRender(CLI::App& app, RenderOptions& o)
{
    CLI::App* c = app.add_subcommand("render", "Render songs to WAV or FLAC files, or raw signed "
                                               "16-bit little-endian samples to standard output (-o -). "
                                               "44,100 samples per second, mono. Several files render in "
                                               "parallel into a directory given as -o DIR/.");
    c->add_option("files", o.files, "Song files")->required();
    c->add_option("-o,--output", o.output, "Output file, - for standard output, or a directory "
                                           "(ending in / or existing) for one file per song")
        ->required();
    c->add_option("--format", o.format, "Output format; by default the output's extension "
                                        "decides, wav inside a directory")
        ->check(CLI::IsMember({"wav", "flac", "raw"}));
    c->add_option("--length", o.length, "Length of each output; by default the song's duration "
                                        "times (loop + 1). Without --loop the song's end comes first")
        ->check(timeText);
    c->add_option("--loop", o.loop, "Times to repeat the song after its first play, -1 forever "
                                    "(with --length)")
        ->capture_default_str()
        ->check(CLI::Range(-1, 1000000));
    c->add_option("--fade", o.fade, "Fade out over this time at the end of each output")
        ->capture_default_str()
        ->check(timeText);
    c->add_flag("--no-filter", o.noFilter, "Switch the chip's low-pass filter off");
    c->add_flag("-f,--force", o.force, "Overwrite output files that exist");
    c->add_option("-j,--jobs", o.jobs, "Files rendered at the same time, 0 for one per core")
        ->capture_default_str()
        ->check(CLI::Range(0u, 1024u));
}

void addInfo(CLI::App& app, InfoOptions& o)
{
    CLI::App* c = app.add_subcommand("info", "Show what a song holds: title, author, comment, "
                                             "format, driver, duration, frames, frame rate, loop "
                                             "frame, seekable, archive and sizes.");
    c->add_option("files", o.files, "Song files")->required();
    c->add_flag("--json", o.json, "Print one JSON object per file, one per line");
}

void addPack(CLI::App& app, PackOptions& o, const char* name, const char* what)
{
    CLI::App* c = app.add_subcommand(name, what);
    c->add_option("input", o.input, "File to read")->required();
    c->add_option("output", o.output, "File to write")->required();
    c->add_flag("-f,--force", o.force, "Overwrite the output file if it exists");
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app("Plays, renders, inspects and packs YM2149 chip-music songs.", "ymtool");
    app.set_version_flag("--version", "ymtool " YM_VERSION);
    app.require_subcommand(1);
    PlayOptions play;
    RenderOptions render;
    InfoOptions info;
    PackOptions pack, unpack;
    addPlay(app, play);
    addRender(app, render);
    addInfo(app, info);
    addPack(app, pack, "pack", "Pack a file into a level-0 -lh5- archive of one member.");
    ShowOptions show;
    addShow(app, show);
    addPack(app, unpack, "unpack", "Unpack the member of a level-0 -lh5- archive.");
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

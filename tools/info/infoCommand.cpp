// ymtool info: the facts of each song, as aligned text, one JSON document or JSON lines.
#include "infoCommand.h"

#include <cstdio>
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include <CLI/CLI.hpp>

#include "commandOptions.h"
#include "commands.h"
#include "inputList.h"
#include "messages.h"
#include "songInput.h"
#include "songs/songText.h"
#include "textCodec.h"
#include "timeText.h"

namespace {

using Json = nlohmann::ordered_json;

// A frame fact, null for digi-mix songs, which have no frames.
Json frameNumber(const ym::SongFacts& f, uint32_t v)
{
    return f.family == ym::SongFamily::digiMix ? Json(nullptr) : Json(v);
}

std::string frameText(const ym::SongFacts& f, uint32_t v, const char* unit = "")
{
    return f.family == ym::SongFamily::digiMix ? "-" : std::to_string(v) + unit;
}

bool registerFrames(const ym::SongFacts& f)
{
    return f.family == ym::SongFamily::registerFrames;
}

// The length of a valid UTF-8 sequence at s[i], 0 when none starts there.
size_t utf8SequenceAt(const std::string& s, size_t i)
{
    // Shortest first, because a longer slice may be valid as two characters: ab passes at length
    // 2, but the answer at a is 1. For C3 A9 length 1 fails and 2 is returned.
    for (size_t length = 1; length <= 4 && i + length <= s.size(); length++)
        if (ym::isValidUtf8(s.substr(i, length)))
            return length;
    return 0;
}

// A file name as a JSON text that gives back its bytes: every backslash doubled and every byte
// that is not part of valid UTF-8 written as \xHH, so that a name of any bytes comes through.
std::string escapedFileName(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size();) {
        size_t length = utf8SequenceAt(name, i);
        // A backslash is valid UTF-8 itself, so it is tested before length. Doubling it keeps a
        // name that holds the characters \xFF (written \\xFF) apart from a byte FF (written \xFF);
        // the JSON writer then escapes these backslashes once more.
        if (name[i] == '\\') {
            out += "\\\\";
            ++i;
        } else if (length) {
            out.append(name, i, length);
            i += length;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(name[i]));
            out += hex;
            ++i;
        }
    }
    return out;
}

// Whether ymMusicGetInfo's 32-bit durationMs holds a length: it wraps past 49.7 days.
bool fitsInterface(uint64_t ms)
{
    return ms <= UINT32_MAX;
}

// Every song gets the same keys in this order, with null where a fact does not apply; only the
// three loop keys depend on the option. The title key carries displayTitle, while printText shows
// both titles.
Json toJson(const ListedFile& input, const ym::SongFacts& f, const std::optional<int>& loop)
{
    // An explicit array prints as [] when no name is added, where a default Json would print null.
    Json attributes = Json::array();
    for (const std::string& name : ym::attributeNames(f))
        attributes.push_back(name);
    Json j = {
        {"file", escapedFileName(input.path)},
        {"title", f.displayTitle},
        {"author", f.author},
        {"comment", f.comment},
        {"format", f.format},
        {"driver", f.driver},
        {"family", ym::familyName(f.family)},
        {"durationMs", f.durationMs},
        {"durationSamples", f.durationSamples},
        {"durationFitsInterface", fitsInterface(f.durationMs)},
        {"frames", frameNumber(f, f.frames)},
        {"frameRate", frameNumber(f, f.frameRate)},
        {"storedFrameRate", frameNumber(f, f.storedFrameRate)},
        {"loopFrame", frameNumber(f, f.loopFrame)},
        {"storedLoopFrame", frameNumber(f, f.storedLoopFrame)},
        {"chipClock", registerFrames(f) ? Json(f.chipClock) : Json(nullptr)},
        // One form for every song: the formats without an attribute word have none set.
        {"attributes", attributes},
        {"drumCount", f.drumSizes.size()},
        {"drumSizes", f.drumSizes},
        {"builtinDrums", f.builtinDrums},
        {"voices", ym::voiceCount(f)},
        {"seekable", f.seekable},
        {"archived", f.archived},
        {"member", input.member.empty() ? Json(nullptr) : Json(escapedFileName(input.member))},
        {"archiveMethod", f.archived ? Json(f.archiveMethod) : Json(nullptr)},
        {"archiveLevel", f.archived ? Json(f.archiveLevel) : Json(nullptr)},
        {"fileSize", f.fileSize},
        {"packedSize", f.packedSize},
        {"unpackedSize", f.unpackedSize},
        {"sha256", f.hashHex()},
    };
    // Tests presence, not value: --loop 0 still adds the keys, with loopPasses 1.
    if (loop) {
        j["loop"] = *loop;
        j["loopPasses"] = *loop + 1;
        j["loopedLengthMs"] = ym::loopedLengthMs(f, uint64_t(*loop));
    }
    return j;
}

// The stored value is shown only where it differs from the frame that plays, and as signed, so
// 0xffffffff reads as -1.
std::string loopFrameText(const ym::SongFacts& f)
{
    if (f.family == ym::SongFamily::digiMix)
        return "-";
    std::string text = std::to_string(f.loopFrame);
    if (f.storedLoopFrame != f.loopFrame)
        text += " (the file says " + std::to_string(int32_t(f.storedLoopFrame)) +
                (registerFrames(f) ? ", not a frame of the song)" : "; tracker songs loop to the start)");
    return text;
}

// frameText already gives a dash for digi-mix songs. Only tracker songs get the note on a
// differing stored rate, though the JSON carries storedFrameRate for register songs too.
std::string frameRateText(const ym::SongFacts& f)
{
    std::string text = frameText(f, f.frameRate, " Hz");
    if (f.family == ym::SongFamily::tracker && f.storedFrameRate != f.frameRate)
        text += " (the file says " + std::to_string(f.storedFrameRate) + "; tracker frames play at " +
                std::to_string(f.frameRate) + ")";
    return text;
}

std::string drumsText(const ym::SongFacts& f)
{
    if (!registerFrames(f))
        return "-";
    std::string text = std::to_string(f.drumSizes.size());
    if (f.builtinDrums)
        return text + " built-in";
    // The first size brings the opening bracket and the last the closing one: 100 and 200 give 2
    // (100, 200 bytes). With no sizes the loop does not run and 0 stands alone.
    for (size_t i = 0; i < f.drumSizes.size(); ++i)
        text += (i ? ", " : " (") + std::to_string(f.drumSizes[i]) + (i + 1 == f.drumSizes.size() ? " bytes)" : "");
    return text;
}

// loop counts repeats after the first pass, so 2 gives 3 passes. A loop frame of 0, and any family
// other than register songs, is described as repeating the whole song.
std::string loopText(const ym::SongFacts& f, int loop)
{
    uint64_t ms = ym::loopedLengthMs(f, uint64_t(loop));
    std::string passes = std::to_string(loop + 1) + (loop ? " passes" : " pass");
    std::string text = formatTimeMs(ms) + " (" + std::to_string(ms) + " ms), ";
    if (registerFrames(f) && f.loopFrame)
        return text + passes + " of the loop from frame " + std::to_string(f.loopFrame);
    return text + passes + " of the whole song";
}

void printText(const std::string& file, const ym::SongFacts& f, const std::optional<int>& loop)
{
    // Each value goes through printable here, so callers pass song text as it is. Names are padded
    // to 14 characters, the width of "unpacked size:", which aligns the values.
    auto line = [](const char* name, const std::string& value) {
        std::printf("  %-14s %s\n", name, printable(value).c_str());
    };
    std::string attributes;
    for (const std::string& name : ym::attributeNames(f))
        attributes += (attributes.empty() ? "" : ", ") + name;
    std::printf("%s\n", printable(file).c_str());
    // The song's own title as the engine reads it ("Unknown" for the formats without texts),
    // and the title every front shows.
    line("title:", f.title);
    line("display title:", f.displayTitle);
    line("author:", f.author);
    line("comment:", f.comment);
    line("format:", f.format);
    line("driver:", f.driver);
    line("duration:", formatTimeMs(f.durationMs) + " (" + std::to_string(f.durationMs) + " ms" +
                          (fitsInterface(f.durationMs) ? ")" : ", more than the interface's 32-bit milliseconds hold)"));
    line("frames:", frameText(f, f.frames));
    line("frame rate:", frameRateText(f));
    line("loop frame:", loopFrameText(f));
    if (loop)
        line(("--loop " + std::to_string(*loop) + ":").c_str(), loopText(f, *loop));
    line("chip clock:", registerFrames(f) ? std::to_string(f.chipClock) + " Hz" : "-");
    line("attributes:", !f.attributes ? "-" : attributes.empty() ? "none" : attributes);
    line("drums:", drumsText(f));
    line("voices:", std::to_string(ym::voiceCount(f)) + (registerFrames(f) ? " (A, B, C)" : ""));
    line("seekable:", f.seekable ? "yes" : "no");
    line("archived:", f.archived ? "yes (" + f.archiveMethod + ", header level " +
                                       std::to_string(f.archiveLevel) + ")"
                                 : "no");
    line("packed size:", std::to_string(f.packedSize) + " bytes");
    line("unpacked size:", std::to_string(f.unpackedSize) + " bytes");
    line("sha-256:", f.hashHex());
}

// Invalid UTF-8 in a text would make dump throw by default; replace writes U+FFFD instead. An
// indent of -1 puts the object on one line, as JSON lines need.
std::string jsonText(const Json& j, int indent)
{
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

// CLI11 keeps references to the fields of o and fills them while parsing, so o must live until the
// parse is done.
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
    addMaxSize(*c, o.maxSize, "Largest file to read, and largest song an archive may declare");
    // o.loop stays empty without the option, which sets it apart from --loop 0; the range keeps
    // loop + 1 inside an int.
    c->add_option("--loop", o.loop, "Also show the length and passes of a render with this --loop")
        ->check(CLI::Range(0, 1000000));
    c->add_flag("--duplicates", o.duplicates, "List the songs met under more than one name (the same "
                                              "SHA-256 of their bytes): each hash, then its names; "
                                              "with --json an array of {sha256, files}");
}

// Reads the inputs one by one and reports each through emit or printText, or with --duplicates
// only gathers hashes and reports the groups at the end. A file that fails is reported and passed
// over, and the rest still run; one failure is enough for exitFailure.
int runInfo(const InfoOptions& options)
{
    setInputLimit(options.maxSize);
    bool failed = false;
    size_t failures = 0, read = 0;
    bool first = true;
    Json document = Json::array();
    // A JSON object for each file, kept for the document or printed as a line.
    auto emit = [&](Json j) {
        // In text mode neither branch applies and the object is dropped, so callers need not test
        // the mode. --json keeps each object until the end; --json-lines flushes each at once.
        if (options.json) {
            document.push_back(std::move(j));
        } else if (options.jsonLines) {
            std::printf("%s\n", jsonText(j, -1).c_str());
            flushStandardOutput();
        }
    };
    // The message goes to stderr in each mode and, for JSON, into the output as well, so a reader
    // of stdout sees the failed file too.
    auto fail = [&](const std::string& name, const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
        failed = true;
        failures++;
        emit({{"file", escapedFileName(name)}, {"error", message}});
    };
    std::vector<InputFailure> listFailures;
    std::vector<ListedFile> inputs = listFiles(options.files, listFailures);
    // Listing failures are emitted before any song, whatever the order of the arguments.
    for (const InputFailure& f : listFailures)
        fail(f.name, f.message);
    // --duplicates: the names of each hash, in the order first met.
    std::vector<std::pair<std::string, std::vector<std::string>>> names;
    // Maps a hash to its index in names. The vector keeps the order first met, which the sorted
    // map would lose, and an index stays valid as the vector grows.
    std::map<std::string, size_t> byHash;
    for (const ListedFile& input : inputs) {
        ym::SongFacts facts;
        std::string error;
        if (!describeInput(input, facts, error)) {
            fail(input.name(), error);
            continue;
        }
        read++;
        if (options.duplicates) {
            // emplace changes nothing for a known hash. For a new one names.size() is the index
            // that push_back then fills: hashes X, Y, X give 0, 1 and 0 again, and the third name
            // joins the first.
            auto [at, added] = byHash.emplace(facts.hashHex(), names.size());
            if (added)
                names.push_back({facts.hashHex(), {}});
            names[at->second].second.push_back(input.name());
            // Skips the output of facts, so --loop shows nothing together with --duplicates.
            continue;
        }
        verboseLine(input.name());
        emit(toJson(input, facts, options.loop));
        if (!options.json && !options.jsonLines) {
            if (!first)
                std::printf("\n");
            printText(input.name(), facts, options.loop);
            first = false;
            flushStandardOutput();
        }
    }
    // Waits until the inputs are all read, since the last one may still turn a single name into a
    // group.
    if (options.duplicates) {
        bool first = true;
        for (const auto& [hash, files] : names) {
            if (files.size() < 2)
                continue;
            if (options.json || options.jsonLines) {
                Json shown = Json::array();
                for (const std::string& file : files)
                    shown.push_back(escapedFileName(file));
                emit({{"sha256", hash}, {"files", shown}});
                continue;
            }
            std::printf("%s%s\n", first ? "" : "\n", hash.c_str());
            for (const std::string& file : files)
                std::printf("  %s\n", printable(file).c_str());
            first = false;
        }
    }
    // Printed once, after failures too, so that stdout holds one complete JSON document.
    if (options.json)
        std::printf("%s\n", jsonText(document, 2).c_str());
    verboseTally(read, failures, "read");
    return failed ? exitFailure : exitOk;
}

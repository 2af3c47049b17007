// ymtool info: the facts of each song, as aligned text, one JSON document or JSON lines.
#include "infoCommand.h"

#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include <CLI/CLI.hpp>

#include "commandOptions.h"
#include "commands.h"
#include "inputList.h"
#include "songBytes.h"
#include "songFacts.h"
#include "textCodec.h"
#include "timeText.h"

namespace {

using Json = nlohmann::ordered_json;

Json optionalNumber(const std::optional<uint32_t>& v)
{
    return v ? Json(*v) : Json(nullptr);
}

// The length of a valid UTF-8 sequence at s[i], 0 when none starts there.
size_t utf8SequenceAt(const std::string& s, size_t i)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
    if (length == 0 || s.size() - i < length)
        return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
            return 0;
    unsigned char d = static_cast<unsigned char>(s[i + 1 < s.size() ? i + 1 : i]);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xe0 && d < 0xa0) || (c == 0xed && d >= 0xa0) || (c == 0xf0 && d < 0x90) || (c == 0xf4 && d >= 0x90))
        return 0;
    return length;
}

// A file name as a JSON text that gives back its bytes: every backslash doubled and every byte
// that is not part of valid UTF-8 written as \xHH, so that a name of any bytes comes through.
std::string escapedFileName(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size();) {
        size_t length = utf8SequenceAt(name, i);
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

Json toJson(const std::string& file, const SongFacts& f, const std::optional<int>& loop)
{
    Json attributes = Json::array();
    for (const std::string& name : attributeNames(f))
        attributes.push_back(name);
    Json j = {
        {"file", escapedFileName(file)},
        {"title", toUtf8(f.title)},
        {"author", toUtf8(f.author)},
        {"comment", toUtf8(f.comment)},
        {"format", f.format},
        {"driver", f.driver},
        {"durationMs", f.durationMs},
        {"frames", optionalNumber(f.frames)},
        {"frameRate", optionalNumber(f.frameRate)},
        {"loopFrame", optionalNumber(f.loopFrame)},
        {"storedLoopFrame", optionalNumber(f.storedLoopFrame)},
        {"chipClock", optionalNumber(f.chipClock)},
        {"attributes", f.attributes ? attributes : Json(nullptr)},
        {"drumCount", f.drumSizes.size()},
        {"drumSizes", f.drumSizes},
        {"builtinDrums", f.builtinDrums},
        {"seekable", f.seekable},
        {"archived", f.archived},
        {"member", f.member.empty() ? Json(nullptr) : Json(escapedFileName(f.member))},
        {"archiveMethod", f.archived ? Json(f.archiveMethod) : Json(nullptr)},
        {"archiveLevel", f.archived ? Json(f.archiveLevel) : Json(nullptr)},
        {"fileSize", f.fileSize},
        {"packedSize", f.packedSize},
        {"unpackedSize", f.unpackedSize},
    };
    if (loop) {
        j["loop"] = *loop;
        j["loopPasses"] = *loop + 1;
        j["loopedLengthMs"] = loopedLengthMs(f, *loop);
    }
    return j;
}

std::string orDash(const std::optional<uint32_t>& v, const char* unit = "")
{
    return v ? std::to_string(*v) + unit : "-";
}

std::string loopFrameText(const SongFacts& f)
{
    if (!f.loopFrame)
        return "-";
    std::string text = std::to_string(*f.loopFrame);
    if (f.storedLoopFrame && *f.storedLoopFrame != *f.loopFrame)
        text += " (the file says " + std::to_string(int32_t(*f.storedLoopFrame)) +
                (f.registerFrames ? ", not a frame of the song)" : "; tracker songs loop to the start)");
    return text;
}

std::string drumsText(const SongFacts& f)
{
    if (!f.registerFrames)
        return "-";
    std::string text = std::to_string(f.drumSizes.size());
    if (f.builtinDrums)
        return text + " built-in";
    for (size_t i = 0; i < f.drumSizes.size(); ++i)
        text += (i ? ", " : " (") + std::to_string(f.drumSizes[i]) + (i + 1 == f.drumSizes.size() ? " bytes)" : "");
    return text;
}

std::string loopText(const SongFacts& f, int loop)
{
    uint64_t ms = loopedLengthMs(f, loop);
    std::string passes = std::to_string(loop + 1) + (loop ? " passes" : " pass");
    std::string text = formatTimeMs(uint32_t(std::min<uint64_t>(ms, UINT32_MAX))) + " (" + std::to_string(ms) + " ms), ";
    if (f.registerFrames && f.loopFrame && *f.loopFrame)
        return text + passes + " of the loop from frame " + std::to_string(*f.loopFrame);
    return text + passes + " of the whole song";
}

void printText(const std::string& file, const SongFacts& f, const std::optional<int>& loop)
{
    auto line = [](const char* name, const std::string& value) {
        std::printf("  %-14s %s\n", name, printable(value).c_str());
    };
    std::string attributes;
    for (const std::string& name : attributeNames(f))
        attributes += (attributes.empty() ? "" : ", ") + name;
    std::printf("%s\n", printable(file).c_str());
    line("title:", f.title);
    line("author:", f.author);
    line("comment:", f.comment);
    line("format:", f.format);
    line("driver:", f.driver);
    line("duration:", formatTimeMs(f.durationMs) + " (" + std::to_string(f.durationMs) + " ms)");
    line("frames:", orDash(f.frames));
    line("frame rate:", orDash(f.frameRate, " Hz"));
    line("loop frame:", loopFrameText(f));
    if (loop)
        line(("--loop " + std::to_string(*loop) + ":").c_str(), loopText(f, *loop));
    line("chip clock:", orDash(f.chipClock, " Hz"));
    line("attributes:", !f.attributes ? "-" : attributes.empty() ? "none" : attributes);
    line("drums:", drumsText(f));
    line("seekable:", f.seekable ? "yes" : "no");
    line("archived:", f.archived ? "yes (" + f.archiveMethod + ", header level " +
                                       std::to_string(f.archiveLevel) + ")"
                                 : "no");
    line("packed size:", std::to_string(f.packedSize) + " bytes");
    line("unpacked size:", std::to_string(f.unpackedSize) + " bytes");
}

// The facts of one file; false with the message when it cannot be read or played.
bool readFacts(YmMusic* music, const ListedFile& input, SongFacts& facts, std::string& error)
{
    return loadSong(music, input, facts, error);
}

std::string jsonText(const Json& j, int indent)
{
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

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

int runInfo(const InfoOptions& options)
{
    YmMusic* music = ymMusicCreate();
    if (!music) {
        std::fprintf(stderr, "ymtool: out of memory\n");
        return exitFailure;
    }
    bool failed = false;
    bool first = true;
    Json document = Json::array();
    // A JSON object for each file, kept for the document or printed as a line.
    auto emit = [&](Json j) {
        if (options.json) {
            document.push_back(std::move(j));
        } else if (options.jsonLines) {
            std::printf("%s\n", jsonText(j, -1).c_str());
            flushStandardOutput();
        }
    };
    auto fail = [&](const std::string& name, const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str());
        failed = true;
        emit({{"file", escapedFileName(name)}, {"error", message}});
    };
    std::vector<InputFailure> listFailures;
    std::vector<ListedFile> inputs = listFiles(options.files, listFailures);
    for (const InputFailure& f : listFailures)
        fail(f.name, f.message);
    for (const ListedFile& input : inputs) {
        SongFacts facts;
        std::string error;
        if (!readFacts(music, input, facts, error)) {
            fail(input.name(), error);
            continue;
        }
        emit(toJson(input.path, facts, options.loop));
        if (!options.json && !options.jsonLines) {
            if (!first)
                std::printf("\n");
            printText(input.name(), facts, options.loop);
            first = false;
            flushStandardOutput();
        }
    }
    if (options.json)
        std::printf("%s\n", jsonText(document, 2).c_str());
    ymMusicDestroy(music);
    return failed ? exitFailure : exitOk;
}

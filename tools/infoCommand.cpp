// ymtool info: the facts of each song, as aligned text or one JSON object per line.
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "songFacts.h"
#include "textCodec.h"
#include "timeText.h"

namespace {

// A missing number becomes null rather than being left out, so the key stays in the object and
// unknown can be told from 0.
nlohmann::ordered_json optionalNumber(const std::optional<uint32_t>& v)
{
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

// ordered_json prints the keys in the order listed here, where the plain json type would sort them
// by name.
nlohmann::ordered_json toJson(const std::string& file, const SongFacts& f)
{
    return {
        {"file", toUtf8(file)},
        {"title", toUtf8(f.title)},
        {"author", toUtf8(f.author)},
        {"comment", toUtf8(f.comment)},
        {"format", f.format},
        {"driver", f.driver},
        {"durationMs", f.durationMs},
        {"frames", optionalNumber(f.frames)},
        {"frameRate", optionalNumber(f.frameRate)},
        {"loopFrame", optionalNumber(f.loopFrame)},
        {"seekable", f.seekable},
        {"archived", f.archived},
        {"fileSize", f.fileSize},
        {"packedSize", f.packedSize},
        {"unpackedSize", f.unpackedSize},
    };
}

// The unit is added to a present value only: 50 with " Hz" gives "50 Hz", a missing value just
// "-".
std::string orDash(const std::optional<uint32_t>& v, const char* unit = "")
{
    return v ? std::to_string(*v) + unit : "-";
}

void printText(const std::string& file, const SongFacts& f)
{
    auto line = [](const char* name, const std::string& value) {
        // Two spaces, the name padded to 14 and one more space put the values at column 18;
        // "unpacked size:" fills the 14 exactly, so a longer name would break the alignment.
        std::printf("  %-14s %s\n", name, printable(value).c_str());
    };
    std::printf("%s\n", printable(file).c_str());
    line("title:", f.title);
    line("author:", f.author);
    line("comment:", f.comment);
    line("format:", f.format);
    line("driver:", f.driver);
    line("duration:", formatTimeMs(f.durationMs) + " (" + std::to_string(f.durationMs) + " ms)");
    line("frames:", orDash(f.frames));
    line("frame rate:", orDash(f.frameRate, " Hz"));
    line("loop frame:", orDash(f.loopFrame));
    line("seekable:", f.seekable ? "yes" : "no");
    line("archived:", f.archived ? "yes (-lh5-)" : "no");
    line("packed size:", std::to_string(f.packedSize) + " bytes");
    line("unpacked size:", std::to_string(f.unpackedSize) + " bytes");
}

} // namespace

// One player is reused for all files. A file that fails is reported on stderr and skipped, but
// exitFailure then sticks in result whatever the later files do.
int runInfo(const InfoOptions& options)
{
    YmMusic* music = ymMusicCreate();
    if (!music) {
        std::fprintf(stderr, "ymtool: out of memory\n");
        return exitFailure;
    }
    int result = exitOk;
    bool first = true;
    for (const std::string& file : options.files) {
        SongFacts facts;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ymMusicLoad(music, file.c_str())) {
            error = ymMusicGetLastError(music);
        } else {
            readMusicFacts(music, facts);
            if (readWholeFile(file, bytes, error))
                readFileFacts(bytes, facts, error);
        }
        // Tested before anything is printed for this file, so a failure in either the engine's
        // load or the separate reading of the bytes leaves no partial record on standard output.
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            result = exitFailure;
            continue;
        }
        if (options.json) {
            // An indent of -1 keeps the object on one line. The replace handler turns invalid
            // UTF-8 into U+FFFD; the default one would throw and end the run.
            std::cout << toJson(file, facts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        } else {
            if (!first)
                std::printf("\n");
            printText(file, facts);
        }
        // Cleared only after a song was printed, so a failed first file does not put a blank line
        // at the top.
        first = false;
        std::fflush(stdout);
    }
    ymMusicDestroy(music);
    return result;
}

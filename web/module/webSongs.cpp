// The song layer for the module's JavaScript: what a file holds and what each song is (as
// JSON, so that no record layout is written again on the other side), and the playback object
// the worklet plays through. Every function here is in webExports.map.
#include "api/ymMusic.h"
#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songFolder.h"
#include "songs/songPlayback.h"
#include "songs/songText.h"

#include <string>
#include <vector>

using namespace ym;

namespace {

// A file read: its songs, and the description (or the message) of each.
struct WebFile {
    FileSongs songs;
    std::string name;
    std::string json;  // the last description asked for
};

struct WebPlayback {
    SongPlayback playback;
    std::string error, json;
};

void addString(std::string& out, const std::string& text)
{
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

void addField(std::string& out, const char* name, const std::string& text)
{
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += "\":";
    addString(out, text);
}

void addField(std::string& out, const char* name, uint64_t value)
{
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += "\":" + decimalText(value);
}

void addFlag(std::string& out, const char* name, bool value)
{
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += value ? "\":true" : "\":false";
}

std::string factsJson(const SongFacts& f)
{
    std::string out = "{";
    addField(out, "title", f.title);
    addField(out, "author", f.author);
    addField(out, "comment", f.comment);
    addField(out, "displayTitle", f.displayTitle);
    addField(out, "formatName", f.format);
    addField(out, "driverName", f.driver);
    addField(out, "tag", f.tag);
    addField(out, "family", familyName(f.family));
    addField(out, "frames", f.frames);
    addField(out, "frameRate", f.frameRate);
    addField(out, "framePeriod", f.framePeriod);
    addField(out, "loopFrame", f.loopFrame);
    addField(out, "chipClock", f.chipClock);
    addField(out, "trackerVoices", uint64_t(f.trackerVoices));
    addField(out, "durationMs", f.durationMs);
    addField(out, "durationSamples", f.durationSamples);
    addField(out, "loopStartSample", f.loopStartSample);
    addFlag(out, "seekable", f.seekable);
    addFlag(out, "archived", f.archived);
    addField(out, "archiveMethod", f.archiveMethod);
    addField(out, "archiveLevel", uint64_t(f.archiveLevel));
    addField(out, "member", f.member);
    addField(out, "hash", f.hashHex());
    return out + "}";
}

} // namespace

extern "C" {

YMMUSIC_API int ymWebSampleRate(void)
{
    return int(playbackRate);
}

// The largest input a front reads, and the message for a larger one.
YMMUSIC_API double ymWebInputLimit(void)
{
    return double(defaultInputLimit);
}

YMMUSIC_API const char* ymWebInputLimitMessage(void)
{
    static const std::string message = inputTooLargeMessage(defaultInputLimit);
    return message.c_str();
}

YMMUSIC_API const char* ymWebOutOfMemoryMessage(void)
{
    return outOfMemoryMessage;
}

// Whether size bytes at data start as a song or an archive (a folder's file that does not is
// left out).
YMMUSIC_API int ymWebHoldsSong(const uint8_t* data, uint32_t size)
{
    return holdsSong(data, size) ? 1 : 0;
}

// The songs of size bytes at data (copied; the caller frees data), from a file called name.
YMMUSIC_API WebFile* ymWebFileRead(const uint8_t* data, uint32_t size, const char* name)
{
    auto* file = new WebFile;
    file->songs = readFileSongs(data, size);
    file->name = name;
    return file;
}

YMMUSIC_API const char* ymWebFileError(WebFile* file)
{
    return file->songs.error.c_str();
}

YMMUSIC_API int ymWebFileSongCount(WebFile* file)
{
    return int(file->songs.songs.size());
}

// Song index of the file: its description, or {"member", "error"} where it cannot be read or
// the engine would not load it (error is then the engine's load message).
YMMUSIC_API const char* ymWebFileSong(WebFile* file, int index)
{
    const FileSong& song = file->songs.songs[size_t(index)];
    SongFacts facts;
    std::string error = song.error;
    if (error.empty() && describeSong(song, file->name, file->songs.fileSize, facts, error)) {
        file->json = factsJson(facts);
        return file->json.c_str();
    }
    file->json = "{";
    addField(file->json, "member", song.member);
    addField(file->json, "error", error);
    file->json += '}';
    return file->json.c_str();
}

YMMUSIC_API void ymWebFileFree(WebFile* file)
{
    delete file;
}

YMMUSIC_API WebPlayback* ymWebPlaybackCreate(void)
{
    return new WebPlayback;
}

YMMUSIC_API void ymWebPlaybackDestroy(WebPlayback* p)
{
    delete p;
}

// Loads song index of file; 0 with the message in ymWebPlaybackError.
YMMUSIC_API int ymWebPlaybackLoad(WebPlayback* p, WebFile* file, int index)
{
    return p->playback.load(file->songs.songs[size_t(index)], file->name, file->songs.fileSize, p->error) ? 1 : 0;
}

YMMUSIC_API const char* ymWebPlaybackError(WebPlayback* p)
{
    return p->error.c_str();
}

YMMUSIC_API const char* ymWebPlaybackFacts(WebPlayback* p)
{
    p->json = factsJson(p->playback.facts());
    return p->json.c_str();
}

YMMUSIC_API void ymWebPlaybackSetLoop(WebPlayback* p, int on)
{
    p->playback.setLoops(on ? noEnd : 0);
}

YMMUSIC_API void ymWebPlaybackSetFilter(WebPlayback* p, int on)
{
    p->playback.setFilter(on != 0);
}

YMMUSIC_API uint32_t ymWebPlaybackRender(WebPlayback* p, int16_t* out, uint32_t count)
{
    return p->playback.render(out, count);
}

YMMUSIC_API int ymWebPlaybackEnded(WebPlayback* p)
{
    return p->playback.ended() ? 1 : 0;
}

YMMUSIC_API double ymWebPlaybackPosition(WebPlayback* p)
{
    return double(p->playback.position());
}

YMMUSIC_API int ymWebPlaybackSeek(WebPlayback* p, double sample)
{
    return sample >= 0 && p->playback.seekTo(uint64_t(sample)) ? 1 : 0;
}

YMMUSIC_API double ymWebPlaybackPositionMs(WebPlayback* p)
{
    return double(p->playback.positionMs());
}

YMMUSIC_API int ymWebPlaybackSeekMs(WebPlayback* p, double ms)
{
    return ms >= 0 && p->playback.seekToMs(uint64_t(ms)) ? 1 : 0;
}

YMMUSIC_API void ymWebPlaybackSetVoiceMask(WebPlayback* p, uint32_t mask)
{
    p->playback.setVoiceMask(mask);
}

YMMUSIC_API void ymWebPlaybackSetStereo(WebPlayback* p, int32_t layout, int32_t separation)
{
    p->playback.setStereo(layout, separation);
}

// 2 while a stereo layout is set (render then writes pairs, left first), else 1.
YMMUSIC_API int ymWebPlaybackChannels(WebPlayback* p)
{
    return int(p->playback.channels());
}

YMMUSIC_API int ymWebPlaybackVoiceCount(WebPlayback* p)
{
    return p->playback.voiceCount();
}

// The stereo layouts by their number, as JSON: ["mono", "ABC", ...].
YMMUSIC_API const char* ymWebStereoLayouts(void)
{
    static_assert(YMMUSIC_STEREO_MONO == 0 && YMMUSIC_STEREO_ABC == 1 && YMMUSIC_STEREO_ACB == 2 &&
                  YMMUSIC_STEREO_BAC == 3 && YMMUSIC_STEREO_BCA == 4 && YMMUSIC_STEREO_CAB == 5 &&
                  YMMUSIC_STEREO_CBA == 6, "the layouts as numbered here");
    return "[\"mono\",\"ABC\",\"ACB\",\"BAC\",\"BCA\",\"CAB\",\"CBA\"]";
}

YMMUSIC_API int ymWebPlaybackRegister(WebPlayback* p, int reg)
{
    return p->playback.chipRegister(reg);
}

// One folder's entries by the song layer's rule, in the order they play, as JSON:
// [{"name":..,"part":"song"|"folder"|"left","playlist":..,"reason":..}]. listing holds size
// bytes: each entry 'd' (a folder) or 'f' (a file), its name in UTF-8, then a zero byte.
YMMUSIC_API const char* ymWebFolderSort(const char* listing, uint32_t size)
{
    static std::string json;
    std::vector<FolderEntry> entries;
    for (uint32_t at = 0; at < size;) {
        std::string item(listing + at);
        at += uint32_t(item.size()) + 1;
        if (!item.empty())
            entries.push_back({item.substr(1), item[0] == 'd', false});
    }
    json = "[";
    for (const FolderItem& item : sortFolder(entries)) {
        std::string one = "{";
        addField(one, "name", item.name);
        addField(one, "part", item.part == FolderPart::song ? "song" : item.part == FolderPart::folder ? "folder" : "left");
        addFlag(one, "playlist", item.part != FolderPart::folder && hasPlaylistExtension(item.name));
        addField(one, "reason", leftOutText(item.reason));
        json += (json.size() > 1 ? "," : "") + one + "}";
    }
    json += "]";
    return json.c_str();
}

// The paths the playlist of size bytes at text, found at path, names: each under the
// playlist's folder with "." and ".." taken out, as JSON: ["sub/a.ym", ...]. The text is read
// by the song layer's text rule.
YMMUSIC_API const char* ymWebPlaylistEntries(const uint8_t* text, uint32_t size, const char* path)
{
    static std::string json;
    const std::string folder = folderOfPath(path);
    json = "[";
    for (const std::string& entry : playlistEntries(songTextToUtf8(std::string(reinterpret_cast<const char*>(text), size)))) {
        if (json.size() > 1)
            json += ",";
        addString(json, plainPath(playlistEntryPath(folder, entry)));
    }
    json += "]";
    return json.c_str();
}

YMMUSIC_API const char* ymWebPlaylistCycleMessage(void)
{
    return playlistCycleMessage;
}
}

// Writes 16-bit samples, mono or interleaved stereo, to a sound file: WAV (RF64 past 4 GiB), FLAC, Ogg Vorbis, Opus
// and MP3 through libsndfile, and raw little-endian samples straight to the output. Pipes and
// standard output take raw samples or a WAV file with a header streamed ahead of the samples.
//
// libsndfile writes through OutputFile (virtual I/O), so every byte of every format goes
// through one checked write: a full disk fails the write or the close, whatever the format
// does with the errors it is told of, and a file is only renamed into place when complete.
//
// The build for Windows has no libsndfile: it writes WAV files as it streams them, and refuses
// the other formats (canWrite).
#ifndef YM_TOOLS_SOUND_FILE_WRITER_H
#define YM_TOOLS_SOUND_FILE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#if YMTOOL_SOUND_LIBRARIES
#include <sndfile.h>
#endif

#include "api/ymMusic.h"
#include "outputFile.h"
#include "outputTags.h"

enum class OutputFormat { wav, flac, ogg, opus, mp3, raw };

// The quality of the lossy formats, from 0 (smallest) to 10 (best).
const double defaultQuality = 7;

struct OutputSettings {
    OutputFormat format = OutputFormat::wav;
    int rate = YMMUSIC_SAMPLE_RATE;
    int channels = 1;   // 1, or 2 for pairs of samples, left then right
    // The samples (pairs in stereo) that will be written, at most: a WAV file of more than 4 GiB is written as
    // RF64, and a streamed WAV header announces exactly this many (silence fills up a shorter
    // output).
    uint64_t samples = 0;
    double quality = defaultQuality;
    OutputTags tags;
};

// "wav", "flac", "ogg", "opus", "mp3", "raw"; for extensions also "oga" and "rf64" (as wav).
std::optional<OutputFormat> formatByName(const std::string& name);
const char* formatName(OutputFormat format);
const char* extensionOf(OutputFormat format);
bool isLossy(OutputFormat format);

// Whether the libsndfile this program runs with can write the format at this rate; false with
// the reason (a library built without the codec, a rate Opus does not take).
bool canWrite(OutputFormat format, int rate, std::string& why);

class SoundFileWriter {
public:
    SoundFileWriter() = default;
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // Creates the file at place (outputFile.h; "-" is standard output). Without force a file
    // that exists is left alone and the open fails. False with a message.
    bool open(const OutputPlace& place, const OutputSettings& settings, bool force, std::string& error);
    // count samples, or count pairs in stereo.
    bool write(const int16_t* samples, size_t count, std::string& error);
    // Finishes the file and puts it in place; false with a message (and nothing left behind)
    // when any of it could not be written.
    bool close(std::string& error);
    // Deletes a file that will not be finished.
    void discard();

    // The container written: true when a WAV output became RF64.
    bool rf64() const { return isRf64; }

private:
    bool writeBytes(const void* data, size_t size, std::string& error);
    bool dropId3v1(std::string& error);
    std::string libraryError(int code) const;

    bool mp3 = false;
    int64_t id3v1At = -1;  // where the library wrote an MP3's ID3v1 tag

    OutputFile out;
#if YMTOOL_SOUND_LIBRARIES
    SNDFILE* file = nullptr;
    SF_VIRTUAL_IO io{};
    static SoundFileWriter& of(void* user);
    static sf_count_t virtualLength(void* user);
    static sf_count_t virtualSeek(sf_count_t offset, int whence, void* user);
    static sf_count_t virtualRead(void* data, sf_count_t count, void* user);
    static sf_count_t virtualWrite(const void* data, sf_count_t count, void* user);
    static sf_count_t virtualTell(void* user);
#else
    void* file = nullptr; // every file is written by hand
#endif
    bool streamed = false;    // written by hand: raw samples or a streamed WAV header
    bool padToPlanned = false;
    bool isRf64 = false;
    uint64_t planned = 0, written = 0;   // samples, pairs in stereo
    int channels = 1;
};

#endif

/*
 * Turns blocks of 16-bit samples into one finished output file. A table gives each format its
 * name, extension and library code, and canWrite checks it against the libsndfile in use. A writer
 * is used in the order open, write as often as needed, then close or discard. open chooses one of
 * two routes and keeps the choice in streamed: bytes written by hand, or samples given to
 * libsndfile, which calls back into the virtual functions. Both routes end in the same OutputFile,
 * whose first error outranks the library's own report.
 */
#include "soundFileWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unistd.h>
#include <vector>

#include "commands.h"
#if YMTOOL_SOUND_LIBRARIES
#include "libraries/soundFiles.h"
#endif
#include "textCodec.h"
#include "wavStreamHeader.h"

namespace {

#if YMTOOL_SOUND_LIBRARIES
#define LIBRARY_FORMAT(format) (format)
#else
// The argument is dropped unexpanded, so the SF_ names need not exist in this build; 1 only keeps
// the entry apart from raw's 0.
#define LIBRARY_FORMAT(format) 1
#endif

struct FormatEntry {
    const char* name;
    const char* extension;
    int libraryFormat; // 0: written by hand
    const char* codec; // as a message names it
};

// Lookups use at(), which throws for a missing key, so each OutputFormat needs a row here.
const std::map<OutputFormat, FormatEntry> formats = {
    {OutputFormat::wav, {"wav", ".wav", LIBRARY_FORMAT(SF_FORMAT_WAV | SF_FORMAT_PCM_16), "WAV"}},
    {OutputFormat::flac, {"flac", ".flac", LIBRARY_FORMAT(SF_FORMAT_FLAC | SF_FORMAT_PCM_16), "FLAC"}},
    {OutputFormat::ogg, {"ogg", ".ogg", LIBRARY_FORMAT(SF_FORMAT_OGG | SF_FORMAT_VORBIS), "Ogg Vorbis"}},
    {OutputFormat::opus, {"opus", ".opus", LIBRARY_FORMAT(SF_FORMAT_OGG | SF_FORMAT_OPUS), "Opus"}},
    {OutputFormat::mp3, {"mp3", ".mp3", LIBRARY_FORMAT(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III), "MP3"}},
    {OutputFormat::raw, {"raw", ".raw", 0, "raw samples"}},
};

#if YMTOOL_SOUND_LIBRARIES
// Whether the library lists format among what it knows (majors, or subtypes).
bool libraryLists(int format, int countCommand, int entryCommand)
{
    int count = 0;
    soundFileLibrary().sf_command(nullptr, countCommand, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // The index goes in through this field and the library overwrites it with the format's
        // code, so it is set again on each turn.
        info.format = i;
        if (soundFileLibrary().sf_command(nullptr, entryCommand, &info, sizeof info) == 0 && info.format == format)
            return true;
    }
    return false;
}

bool isOpusRate(int rate)
{
    return rate == 8000 || rate == 12000 || rate == 16000 || rate == 24000 || rate == 48000;
}

#endif

const bool littleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

} // namespace

std::optional<OutputFormat> formatByName(const std::string& name)
{
    if (name == "oga")
        return OutputFormat::ogg;
    // Asks for plain WAV: whether the file becomes RF64 is decided in open, by its size.
    if (name == "rf64")
        return OutputFormat::wav;
    for (const auto& [format, entry] : formats)
        if (name == entry.name)
            return format;
    return std::nullopt;
}

const char* formatName(OutputFormat format)
{
    return formats.at(format).name;
}

const char* extensionOf(OutputFormat format)
{
    return formats.at(format).extension;
}

bool isLossy(OutputFormat format)
{
    return format == OutputFormat::ogg || format == OutputFormat::opus || format == OutputFormat::mp3;
}

bool canWrite(OutputFormat format, int rate, std::string& why)
{
    const FormatEntry& entry = formats.at(format);
#if !YMTOOL_SOUND_LIBRARIES
    if (format != OutputFormat::wav && format != OutputFormat::raw) {
        why = missingLibrary(entry.codec + std::string(" output"), "libsndfile");
        return false;
    }
    // Without the library build nothing converts rates, so only the engine's own rate passes.
    if (rate != YMMUSIC_SAMPLE_RATE) {
        why = missingLibrary("--rate", "libsoxr");
        return false;
    }
    return true;
#else
    // Tested ahead of the general check so that the message can list the rates that work: 44100,
    // for example, is refused here.
    if (format == OutputFormat::opus && !isOpusRate(rate)) {
        why = "Opus takes 8000, 12000, 16000, 24000 or 48000 samples per second, not " + std::to_string(rate);
        return false;
    }
    if (entry.libraryFormat == 0)
        return true;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = entry.libraryFormat;
    // The container and the encoding are looked up separately (Ogg and Opus for .opus), then the
    // pair is checked together with the rate.
    if (!libraryLists(entry.libraryFormat & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR) ||
        !libraryLists(entry.libraryFormat & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE) ||
        !soundFileLibrary().sf_format_check(&info)) {
        why = std::string("the sound-file library here (") + soundFileLibrary().sf_version_string() + ") cannot write " +
              entry.codec + (format == OutputFormat::flac || format == OutputFormat::wav ? "" : " files") +
              " at " + std::to_string(rate) + " samples per second";
        return false;
    }
    return true;
#endif
}

#if YMTOOL_SOUND_LIBRARIES
// libsndfile's virtual I/O on the output file.
SoundFileWriter& SoundFileWriter::of(void* user)
{
    // user is the this pointer that open gave to sf_open_virtual, so the writer must stay at its
    // address while the file is open.
    return *static_cast<SoundFileWriter*>(user);
}

sf_count_t SoundFileWriter::virtualLength(void* user)
{
    return of(user).out.size();
}

sf_count_t SoundFileWriter::virtualSeek(sf_count_t offset, int whence, void* user)
{
    return of(user).out.seek(offset, whence);
}

sf_count_t SoundFileWriter::virtualRead(void* data, sf_count_t count, void* user)
{
    int64_t n = of(user).out.read(data, size_t(count));
    // The callback returns a byte count, so a failed read is reported as nothing read.
    return n < 0 ? 0 : n;
}

// The place of an MP3's ID3v1 tag, one write of 128 bytes from "TAG", is noted for close.
sf_count_t SoundFileWriter::virtualWrite(const void* data, sf_count_t count, void* user)
{
    SoundFileWriter& w = of(user);
    if (w.mp3 && count == 128 && std::memcmp(data, "TAG", 3) == 0)
        w.id3v1At = w.out.seek(0, SEEK_CUR);
    // This message is dropped, since the callback can only return a count; open, write and close
    // fetch the failure from out.firstError().
    std::string error;
    return w.out.write(data, size_t(count), error) ? count : 0;
}

sf_count_t SoundFileWriter::virtualTell(void* user)
{
    return of(user).out.seek(0, SEEK_CUR);
}
#endif

SoundFileWriter::~SoundFileWriter()
{
    // A writer that goes out of scope before close, on an error return for instance, leaves no
    // partial file.
    discard();
}

bool SoundFileWriter::open(const OutputPlace& place, const OutputSettings& settings, bool force, std::string& error)
{
    const FormatEntry& entry = formats.at(settings.format);
    planned = settings.samples;
    mp3 = settings.format == OutputFormat::mp3;
    id3v1At = -1;
    written = 0;
    channels = settings.channels;
    if (!out.open(place, force, error))
        return false;
    // Raw samples need no header, and the other cases either cannot seek back to complete one or
    // have no library to write it.
    streamed = settings.format == OutputFormat::raw || out.isStandardOutput() || !out.seekable() ||
               !YMTOOL_SOUND_LIBRARIES;
    if (streamed) {
        if (settings.format == OutputFormat::raw)
            return true;
        if (settings.format != OutputFormat::wav) {
            error = std::string(entry.codec) + " cannot be written to a pipe or standard output: give a file "
                                               "name, or use wav or raw";
            out.discard();
            return false;
        }
        // The limit counts single samples, hence the product. Without texts the overhead is 36
        // bytes, so 2,147,483,629 samples still fit RIFF and one more makes it RF64; in stereo
        // 1,073,741,814 pairs fit.
        isRf64 = wavNeedsRf64(planned * uint64_t(channels), settings.tags);
        // The sizes in the header are now a promise: write refuses samples beyond planned, and
        // close fills up what is missing.
        padToPlanned = true;
        std::vector<uint8_t> header =
            wavStreamHeader(uint32_t(settings.rate), uint32_t(channels), planned, settings.tags);
        if (!out.write(header.data(), header.size(), error)) {
            out.discard();
            return false;
        }
        return true;
    }
#if YMTOOL_SOUND_LIBRARIES
    SF_INFO info{};
    info.samplerate = settings.rate;
    info.channels = channels;
    info.format = entry.libraryFormat;
    isRf64 = settings.format == OutputFormat::wav && wavNeedsRf64(planned * uint64_t(channels), settings.tags);
    // The container must be settled before the library opens the file, hence the test on the
    // planned length and not on what gets written.
    if (isRf64)
        info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
    // Filled by position, so the order must stay that of SF_VIRTUAL_IO: length, seek, read, write,
    // tell.
    io = {virtualLength, virtualSeek, virtualRead, virtualWrite, virtualTell};
    file = soundFileLibrary().sf_open_virtual(&io, SFM_WRITE, &info, this);
    if (!file) {
        // The output's own error says more than the library, which only saw a callback fail. With
        // no handle yet, sf_strerror takes nullptr.
        error = !out.firstError().empty() ? out.firstError() : soundFileLibrary().sf_strerror(nullptr);
        out.discard();
        return false;
    }
    if (isLossy(settings.format)) {
        // libsndfile's level runs the other way: 0 is the best quality, 1 the smallest file.
        double level = 1.0 - std::clamp(settings.quality, 0.0, 10.0) / 10.0;
        soundFileLibrary().sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        if (settings.format == OutputFormat::mp3) {
            int mode = SF_BITRATE_MODE_VARIABLE;
            soundFileLibrary().sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        }
    }
    const std::pair<int, const std::string*> texts[] = {
        {SF_STR_TITLE, &settings.tags.title}, {SF_STR_ARTIST, &settings.tags.artist},
        {SF_STR_COMMENT, &settings.tags.comment}, {SF_STR_ALBUM, &settings.tags.album},
        {SF_STR_TRACKNUMBER, &settings.tags.track}};
    for (const auto& [kind, text] : texts)
        if (!text->empty())
            soundFileLibrary().sf_set_string(file, kind, settings.format == OutputFormat::mp3 ? utf8ToLatin1(*text).c_str() : text->c_str());
#endif
    return true;
}

// The library ends an MP3 with an ID3v1 tag ("Genre: None" in players) besides its ID3v2 one:
// the 128 bytes from "TAG" at the end are cut off, the ID3v2 tag keeps every text.
bool SoundFileWriter::dropId3v1(std::string& error)
{
    const int64_t size = out.size();
    // A tag that was never seen, or a 128-byte write that is not at the very end, leaves the file
    // as it is and counts as success. With a size of 5000, only a tag noted at 4872 is cut.
    if (id3v1At < 0 || id3v1At + 128 != size)
        return true;
    return out.truncate(id3v1At, error);
}

bool SoundFileWriter::writeBytes(const void* data, size_t size, std::string& error)
{
    return out.write(data, size, error);
}

bool SoundFileWriter::write(const int16_t* samples, size_t count, std::string& error)
{
    // Both counters are in frames (pairs in stereo): with 10,000 planned and 8,000 written, a
    // block of 4096 is refused whole.
    if (padToPlanned && written + count > planned) {
        error = "more samples than the WAV header announced";
        return false;
    }
    written += count;
    // From here on count means single samples; written had to be advanced before this.
    count *= size_t(channels);
#if YMTOOL_SOUND_LIBRARIES
    if (!streamed) {
        sf_count_t n = soundFileLibrary().sf_write_short(file, samples, sf_count_t(count));
        // Checked before the returned count, so that a failed disk write is reported with its own
        // cause.
        if (!out.firstError().empty()) {
            error = out.firstError();
            return false;
        }
        if (n != sf_count_t(count)) {
            error = libraryError(soundFileLibrary().sf_error(file));
            return false;
        }
        return true;
    }
#endif
    if (littleEndianHost)
        return writeBytes(samples, count * sizeof(int16_t), error);
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The low byte goes first: -2 is 0xfffe and becomes fe ff. The unsigned cast keeps the
        // sign out of the shift.
        bytes[2 * i] = uint8_t(uint16_t(samples[i]));
        bytes[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return writeBytes(bytes.data(), bytes.size(), error);
}

bool SoundFileWriter::close(std::string& error)
{
#if YMTOOL_SOUND_LIBRARIES
    if (file) {
        // Closing can still write buffered audio, headers and tags through the callbacks, so
        // errors are looked at only afterwards, and an ID3v1 tag can be cut only then.
        int code = soundFileLibrary().sf_close(file);
        // Cleared at once, so that a later discard, the destructor's included, does not close the
        // handle again.
        file = nullptr;
        if (!out.firstError().empty()) {
            error = out.firstError();
            out.discard();
            return false;
        }
        if (code != 0) {
            error = libraryError(code);
            out.discard();
            return false;
        }
        if (mp3 && !dropId3v1(error)) {
            out.discard();
            return false;
        }
    } else
#endif
    if (padToPlanned && written < planned) {
        // The header announced more: the song ended first, silence makes up the rest.
        std::vector<int16_t> silence(4096 * size_t(channels), 0);
        // write advances written, which ends the loop. With 10,000 planned and 1,000 written, it
        // adds 4096, 4096 and 808 frames.
        while (written < planned) {
            size_t n = size_t(std::min<uint64_t>(4096, planned - written));
            if (!write(silence.data(), n, error)) {
                out.discard();
                return false;
            }
        }
    }
    return out.commit(error);
}

void SoundFileWriter::discard()
{
#if YMTOOL_SOUND_LIBRARIES
    // The library goes first: closing may still call back into out, which must not have been
    // discarded yet.
    if (file)
        soundFileLibrary().sf_close(file);
#endif
    file = nullptr;
    out.discard();
}

std::string SoundFileWriter::libraryError(int code) const
{
#if !YMTOOL_SOUND_LIBRARIES
    (void)code;
    return "the sound-file library failed";
#else
    // Code 0 would translate to a text saying that there is no error, so a short write without a
    // code gets a general message.
    return code == 0 ? std::string("the sound-file library failed") : std::string(soundFileLibrary().sf_error_number(code));
#endif
}

// Writes the engine's output (signed 16-bit mono at 44,100 samples per second) through
// libsndfile: WAV or FLAC files, or raw little-endian samples to standard output.
#ifndef YM_TOOLS_SOUND_FILE_WRITER_H
#define YM_TOOLS_SOUND_FILE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include <sndfile.h>

enum class OutputFormat { wav, flac, raw };

class SoundFileWriter {
public:
    SoundFileWriter() = default;
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // Creates path ("-" is standard output). Without force a file that exists is left alone
    // and the open fails. False with a message.
    bool open(const std::string& path, OutputFormat format, bool force, std::string& error);
    bool write(const int16_t* samples, size_t count, std::string& error);
    // Finishes the file; false with a message when its last bytes could not be written.
    bool close(std::string& error);
    // Closes and deletes a file that will not be finished.
    void discard();

private:
    SNDFILE* file = nullptr;
    std::string path;
};

#endif

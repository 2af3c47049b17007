// The bytes of a song file as VLC hands it over: from its byte stream (any access: a local
// file, the network, a member of an archive VLC opened itself) or, for a local file met before
// VLC picks a stream, from the file by its name. Either way the input is read whole, and no
// more of it than the song layer's limit.
#ifndef YM_VLC_SONG_INPUT_H
#define YM_VLC_SONG_INPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include <vlc_common.h>
#include <vlc_stream.h>

// The first bytes of a stream as far as ym::holdsSong needs them; false when the stream
// starts as nothing the engine loads.
bool streamHoldsSong(stream_t* stream);
// The same for a local file; false too when it is no regular file or cannot be read.
bool fileHoldsSong(const char* path);

// The whole input, at most limit bytes. False with a message when it is larger or cannot be
// read.
bool readStream(stream_t* stream, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error);
bool readFile(const char* path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error);

#endif

// SHA-256 (FIPS 180-4), written here so that the layer needs nothing beyond the standard
// library on every system it is built for.
#ifndef YM_SONGS_SHA256_H
#define YM_SONGS_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ym {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(const uint8_t* data, size_t size);

// The digest in lower-case hexadecimal, 64 characters.
std::string hexText(const Sha256Digest& digest);

} // namespace ym

#endif

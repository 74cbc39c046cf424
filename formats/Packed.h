// The packed form of embedded resources: a byte-oriented LZ77 code (runs of literals, then a copy
// from up to 65,535 bytes back), quick to unpack and small for the launcher's pictures, whose rows
// are long runs of few colours (the layout stream packs to an eighth). tools/embed packs a resource
// that shrinks to a quarter or less; win unpacks it once, on first use.
//
// A packed stream is a series of sequences, each a token byte (high nibble: literals, low nibble:
// copy length - 4; 15 in either means more length bytes follow, each added, until one below 255),
// the literals, then, but for the last sequence, a two-byte little-endian distance back and the copy
// length's further bytes. The last sequence carries literals only and ends the stream.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> bytes);

// Unpacks into out, which must be exactly the unpacked size; false when the stream is malformed or
// does not fill out exactly (nothing is read or written outside the two spans).
bool Unpack(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out);

}  // namespace formats

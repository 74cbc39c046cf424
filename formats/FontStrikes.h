// The bitmap-font resource's layout constants, shared by tools/fontc, which writes the resource, and
// win/FontResource.cpp, which reads it (the byte layout is described at the top of that file).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace formats::fontres {

constexpr std::array<std::uint8_t, 4> kMagic = {'B', 'F', 'N', 'T'};
constexpr std::uint16_t kVersion = 2;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kStrikeRecordSize = 36;
constexpr std::size_t kGlyphRecordSize = 10;
constexpr std::size_t kWideGlyphRecordSize = 4 + kGlyphRecordSize;  // the code point, then the glyph
constexpr std::size_t kMaxWideGlyphs = 0x10000;
constexpr std::size_t kMaxStrikes = 64;

}  // namespace formats::fontres

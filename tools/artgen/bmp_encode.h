// Encoders for the artwork's file formats: 8-bit palette BMP (the three pictures), 24-bit and 1-bit BMP
// (the glyph strip and its mask), the 4-bit ICO (application icon) and the 1-bit CUR (hand cursor).
// All multi-byte fields are little-endian; every bitmap is stored bottom-up with rows padded to 4 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/artgen/raster.h"

namespace artgen {

using Bytes = std::vector<uint8_t>;
using BitGrid = Grid<bool>;

// 14-byte file header, 40-byte info header, 256-entry table (entries 16-255 black), 8 bits per pixel.
Bytes EncodePaletteBmp(const PalettePicture& picture);

// 24 bits per pixel, no colour table.
Bytes EncodeRgbBmp(const RgbImage& image);

// 1 bit per pixel with the table (black, white): a set cell is stored as bit 1 (white).
Bytes EncodeBitBmp(const BitGrid& bits);

// The standard 16-colour table of 4-bit icons, in its usual order.
inline constexpr std::array<Rgb, 16> kStandardColours{{{0, 0, 0},
                                                       {128, 0, 0},
                                                       {0, 128, 0},
                                                       {128, 128, 0},
                                                       {0, 0, 128},
                                                       {128, 0, 128},
                                                       {0, 128, 128},
                                                       {192, 192, 192},
                                                       {128, 128, 128},
                                                       {255, 0, 0},
                                                       {0, 255, 0},
                                                       {255, 255, 0},
                                                       {0, 0, 255},
                                                       {255, 0, 255},
                                                       {0, 255, 255},
                                                       {255, 255, 255}}};

// An ICO holding one 32x32 image of 4-bit indices into the standard 16-colour table, its AND mask
// (true = transparent), padded with zeros to an image of 1,024 bytes.
Bytes EncodeIcon(const IndexedImage& colours, const BitGrid& transparent);

// A CUR holding one 32x32 1-bit cursor: white cells are XOR bit 1, transparent cells AND bit 1.
struct Hotspot {
    uint16_t x = 0, y = 0;
};
Bytes EncodeCursor(const BitGrid& white, const BitGrid& transparent, Hotspot hotspot);

}  // namespace artgen

// Device-independent bitmaps: the BMP file format (file header, 40-byte information header, colour
// table, uncompressed rows) read into a top-down pixel array and written back. Used by the pictures
// of the layout, the image-list stream and the form compiler. Reading is strict: every size, offset
// and count is checked against the bytes given before anything is allocated or read.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "win/Types.h"

namespace win {

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
    friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

// A bitmap in memory. Rows run top-down without padding: one colour-table index per pixel for 1 and
// 8 bits per pixel, three bytes R, G, B per pixel for 24 bits per pixel.
struct Dib {
    LONG width = 0;
    LONG height = 0;  // always positive here; the file's row order is undone on reading
    WORD bitCount = 24;
    std::vector<RGBQUAD> palette;  // 1 to 2^bitCount entries for 1 and 8 bpp, empty for 24 bpp
    std::vector<BYTE> pixels;
    LONG xPelsPerMeter = 0;
    LONG yPelsPerMeter = 0;
    DWORD colorsImportant = 0;
    friend bool operator==(const Dib&, const Dib&) = default;
};

class DibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Largest width or height accepted, and the largest pixel array (in bytes of the file) accepted.
inline constexpr LONG kMaxDibDimension = 16384;
inline constexpr std::size_t kMaxDibImageBytes = 64u << 20;

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;

// Bytes per stored row: bits rounded up to whole 32-bit words.
std::size_t DibRowStride(LONG width, WORD bitCount);
// Bytes per pixel in Dib::pixels: 1 for indexed bitmaps, 3 for 24 bpp.
std::size_t DibPixelSize(WORD bitCount);

// Parses a complete BMP file; the file header's size must match the bytes given. Throws DibError.
Dib ReadDib(std::span<const BYTE> file);
// An 8-bit BMP file read in place: its rows stay in the file's bytes, which must outlive the view.
struct DibView {
    LONG width = 0;
    LONG height = 0;
    std::vector<RGBQUAD> palette;
    const BYTE* top = nullptr;  // the first index of the top row
    std::ptrdiff_t rowStep = 0;  // from one row to the one below: negative for bottom-up files
};
// Checks the file as ReadDib does; nullopt for a bitmap that is not of 8 bits per pixel.
std::optional<DibView> ReadDibInPlace(std::span<const BYTE> file);

// Writes a complete BMP file, rows bottom-up. Throws DibError if the Dib is inconsistent.
std::vector<BYTE> WriteDib(const Dib& dib);

}  // namespace win

// Device-independent bitmaps: the BMP file format (file header, 40-byte information header, colour
// table, uncompressed rows) read into a top-down pixel array and written back. Used by the pictures
// of the layout, the image-list stream and the form compiler. Reading is strict: every size, offset
// and count is checked against the bytes given before anything is allocated or read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace formats {

struct RGBQUAD {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
    friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

// A bitmap in memory. Rows run top-down without padding: one colour-table index per pixel for 1 and
// 8 bits per pixel, three bytes R, G, B per pixel for 24 bits per pixel.
struct Dib {
    std::int32_t width = 0;
    std::int32_t height = 0;  // always positive here; the file's row order is undone on reading
    std::uint16_t bitCount = 24;
    std::vector<RGBQUAD> palette;  // 1 to 2^bitCount entries for 1 and 8 bpp, empty for 24 bpp
    std::vector<std::uint8_t> pixels;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsImportant = 0;
    friend bool operator==(const Dib&, const Dib&) = default;
};

class DibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Largest width or height accepted, and the largest pixel array (in bytes of the file) accepted.
inline constexpr std::int32_t kMaxDibDimension = 16384;
inline constexpr std::size_t kMaxDibImageBytes = 64u << 20;

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;

// Bytes per stored row: bits rounded up to whole 32-bit words.
std::size_t DibRowStride(std::int32_t width, std::uint16_t bitCount);
// Bytes per pixel in Dib::pixels: 1 for indexed bitmaps, 3 for 24 bpp.
std::size_t DibPixelSize(std::uint16_t bitCount);

// Parses a complete BMP file; the file header's size must match the bytes given. Throws DibError.
Dib ReadDib(std::span<const std::uint8_t> file);
// An 8-bit BMP file read in place: its rows stay in the file's bytes, which must outlive the view.
struct DibView {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<RGBQUAD> palette;
    const std::uint8_t* top = nullptr;  // the first index of the top row
    std::ptrdiff_t rowStep = 0;         // from one row to the one below: negative for bottom-up files
};
// Checks the file as ReadDib does; nullopt for a bitmap that is not of 8 bits per pixel.
std::optional<DibView> ReadDibInPlace(std::span<const std::uint8_t> file);

// Writes a complete BMP file, rows bottom-up. Throws DibError if the Dib is inconsistent.
std::vector<std::uint8_t> WriteDib(const Dib& dib);

}  // namespace formats

// Small readers for the committed artwork files (BMP, ICO, CUR), written independently of artgen's
// encoders so that the tests check the bytes, not the code that wrote them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace art_test {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
        return out << "RGB(" << c.r << "," << c.g << "," << c.b << ")";
    }
};

// SETUP_SOURCE_DIR has to be a string literal, because it is joined to the folder name by literal
// concatenation.
inline std::string ArtPath(const std::string& name) {
    return std::string(SETUP_SOURCE_DIR "/resources/art/") + name;
}

// Throws when the file cannot be opened: two unreadable files would otherwise both come back empty
// and compare as equal.
inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian reads: the bytes 28 00 (hex) give 40. at() throws std::out_of_range when a file
// ends too early, so a truncated file fails the test.
inline uint32_t U16(const Bytes& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
inline uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// A BITMAPINFOHEADER at `info`, its colour table right after it, pixels at `pixels`.
struct Dib {
    // ReadDib fills these by position, so their order has to match its initialiser list.
    uint32_t headerSize, width, height, planes, bitsPerPixel, compression, imageSize;
    uint32_t xPelsPerMeter, yPelsPerMeter, coloursUsed, coloursImportant;
    std::vector<Rgb> table;
    std::vector<uint8_t> tableReserved;  // the fourth byte of each entry
    int rows = 0;                        // pixel rows (an icon's height field counts its mask too)
    std::vector<uint32_t> values;        // per pixel, top row first: an index, or 0xRRGGBB at 24 bits

    // x has to lie within the row: at() checks only the whole vector, so x == width would give the
    // first pixel of the next row.
    uint32_t At(int x, int y) const { return values.at(static_cast<size_t>(y) * width + x); }
    Rgb ColourAt(int x, int y) const {
        const uint32_t v = At(x, y);
        // At 24 bits the value is the colour itself; at lower depths it is an index, and one
        // beyond the table throws.
        if (bitsPerPixel == 24) return {int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)};
        return table.at(v);
    }
};

// Rows are padded to whole 32-bit words: 40 pixels of 1 bit take 5 bytes but fill 8, while 40
// pixels of 24 bits take exactly 120.
inline uint32_t RowStride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// Reads `rows` bottom-up rows of `bits`-deep pixels starting at `at`.
inline std::vector<uint32_t> ReadRows(const Bytes& b, size_t at, uint32_t width, int rows, uint32_t bits) {
    std::vector<uint32_t> values(static_cast<size_t>(width) * rows);
    const uint32_t stride = RowStride(width, bits);
    for (int y = 0; y < rows; ++y) {
        // The file stores the bottom row first, so of 20 rows the top one (y = 0) lies 19 strides
        // in.
        const size_t row = at + static_cast<size_t>(rows - 1 - y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t v;
            // 24-bit pixels are stored blue, green, red. Below 8 bits the leftmost pixel sits in
            // the highest bits: at 1 bit, x = 10 is byte 1 shifted right by 5. A depth other than
            // 24, 8 or 4 is read as 1 bit.
            if (bits == 24)
                v = b.at(row + 3 * x + 2) << 16 | b.at(row + 3 * x + 1) << 8 | b.at(row + 3 * x);
            else if (bits == 8)
                v = b.at(row + x);
            else if (bits == 4)
                v = (b.at(row + x / 2) >> (x % 2 ? 0 : 4)) & 0x0F;
            else
                v = (b.at(row + x / 8) >> (7 - x % 8)) & 1;
            values[static_cast<size_t>(y) * width + x] = v;
        }
    }
    return values;
}

// The caller passes the row count and table size, since the header's height may include a mask and
// its colour count may be 0.
inline Dib ReadDib(const Bytes& b, size_t info, int rows, size_t tableEntries, size_t pixels) {
    Dib d{U32(b, info),
          U32(b, info + 4),
          U32(b, info + 8),
          U16(b, info + 12),
          U16(b, info + 14),
          U32(b, info + 16),
          U32(b, info + 20),
          U32(b, info + 24),
          U32(b, info + 28),
          U32(b, info + 32),
          U32(b, info + 36),
          {},
          {},
          rows,
          {}};
    for (size_t i = 0; i < tableEntries; ++i) {
        // Table entries are four bytes each: blue, green, red, reserved.
        const size_t e = info + d.headerSize + 4 * i;
        d.table.push_back({b.at(e + 2), b.at(e + 1), b.at(e)});
        d.tableReserved.push_back(b.at(e + 3));
    }
    d.values = ReadRows(b, pixels, d.width, rows, d.bitsPerPixel);
    return d;
}

struct BmpFile {
    Bytes bytes;
    uint32_t fileSize, reserved, pixelOffset;
    Dib dib;
};

inline BmpFile ReadBmp(const std::string& name) {
    Bytes b = ReadBytes(ArtPath(name));
    // 54 is the 14-byte file header plus the 40-byte info header, so the fixed fields read below
    // are present.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error(name + " is no BMP file");
    const uint32_t bits = U16(b, 28);
    // A colour count of 0 means a full table, 2 entries at 1 bit or 16 at 4 bits; deeper images
    // have no table.
    const size_t tableEntries = bits <= 8 ? (U32(b, 46) ? U32(b, 46) : 1u << bits) : 0;
    Dib dib = ReadDib(b, 14, static_cast<int>(U32(b, 22)), tableEntries, U32(b, 10));
    return {b, U32(b, 2), U32(b, 6), U32(b, 10), std::move(dib)};
}

// An ICO or CUR with one image.
struct IconFile {
    Bytes bytes;
    uint32_t reserved, type, count;
    // field1 and field2 depend on the type: planes and bits per pixel in an icon, the hotspot's x
    // and y in a cursor.
    uint32_t width, height, colourCount, entryReserved, field1, field2, imageSize, imageOffset;
    Dib image;                      // the XOR bitmap
    std::vector<uint32_t> andMask;  // 1 = transparent, top row first

    // The mask is read 32 pixels wide, whatever the header's width says.
    bool Transparent(int x, int y) const { return andMask.at(static_cast<size_t>(y) * 32 + x) != 0; }
};

inline IconFile ReadIcon(const std::string& name) {
    Bytes b = ReadBytes(ArtPath(name));
    // The directory is 6 bytes, and the single 16-byte entry follows it at offset 6.
    IconFile f{b,       U16(b, 0),  U16(b, 2),  U16(b, 4),  b.at(6),    b.at(7), b.at(8),
               b.at(9), U16(b, 10), U16(b, 12), U32(b, 14), U32(b, 18), {},      {}};
    const size_t info = f.imageOffset;
    const uint32_t bits = U16(b, info + 14);
    // The height field counts colour and mask rows together: 64 means 32 of each.
    const int rows = static_cast<int>(U32(b, info + 8)) / 2;
    const size_t entries = size_t{1} << bits;
    const size_t xorAt = info + U32(b, info) + 4 * entries;
    f.image = ReadDib(b, info, rows, entries, xorAt);
    // The mask follows the colour rows directly and has no header or table of its own. For a 4-bit
    // icon with its image at 22, the colours start at 22 + 40 + 64 = 126 and the mask at 126 + 16
    // * 32 = 638.
    f.andMask = ReadRows(b, xorAt + RowStride(32, bits) * rows, 32, rows, 1);
    return f;
}

}  // namespace art_test

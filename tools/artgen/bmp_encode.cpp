// Byte-level writers for BMP, ICO and CUR; see bmp_encode.h.
#include "tools/artgen/bmp_encode.h"

#include <array>
#include <stdexcept>

namespace artgen {
namespace {

// Builds each output file in memory as one byte vector. The exported encoders settle sizes and
// offsets first, because the headers that carry them come before the pixels, then push headers,
// colour table and rows through a ByteWriter and hand back its buffer. Nothing is patched
// afterwards, so the order of the calls is the file layout and every size must be right before the
// first write. Rows of 1-bit and 4-bit images are packed into a vector of their own beforehand;
// 8-bit and 24-bit pixels go straight to the writer.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kIconImageSize = 1024;  // the icon image is padded with zeros to this size

// Splits each field into bytes, lowest first: U32(1078), which is 0x436, gives 36 04 00 00. U8
// silently drops the bits above the low eight, and U16 and U32 rely on that.
class ByteWriter {
public:
    void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    // Takes the total buffer length, not a count of bytes to add; a size below the current length
    // would cut data off.
    void PadTo(size_t size) { bytes_.resize(size, 0); }
    void Append(const Bytes& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    size_t Size() const { return bytes_.size(); }
    // Moves the buffer out, so this must be the last call on a writer.
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// Rounds a row's bits up to whole 32-bit words: 40 pixels at 1 bit give (40 + 31) / 32 = 2 words,
// 8 bytes; 3 pixels at 24 bits give 3 words, 12 bytes.
uint32_t RowStride(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

struct InfoHeader {
    int width, height;  // height is the stored one: icons and cursors double it for the mask
    int bitsPerPixel;
    uint32_t imageSize;
    uint32_t coloursUsed, coloursImportant;
};

void WriteInfoHeader(ByteWriter& out, const InfoHeader& h) {
    out.U32(kInfoHeaderSize);
    out.U32(static_cast<uint32_t>(h.width));
    out.U32(static_cast<uint32_t>(h.height));  // positive: rows bottom-up
    out.U16(1);                                // planes
    out.U16(h.bitsPerPixel);
    out.U32(0);  // BI_RGB, uncompressed
    out.U32(h.imageSize);
    out.U32(0);  // pixels per metre, x
    out.U32(0);  // pixels per metre, y
    out.U32(h.coloursUsed);
    out.U32(h.coloursImportant);
}

void WriteFileHeader(ByteWriter& out, uint32_t fileSize, uint32_t pixelOffset) {
    out.U8('B');
    out.U8('M');
    out.U32(fileSize);
    out.U32(0);  // two reserved 16-bit fields
    out.U32(pixelOffset);
}

void WriteColour(ByteWriter& out, Rgb c) {
    out.U8(c.b);
    out.U8(c.g);
    out.U8(c.r);
    out.U8(0);
}

// Packs rows of bits (most significant bit first), bottom row first, each row padded to 4 bytes.
template <typename BitOf>
Bytes PackBitRows(int width, int height, BitOf bitOf) {
    Bytes rows;
    const uint32_t stride = RowStride(width, 1);
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        // Pixel 10 lands in byte 1 as 0x80 >> 2 = 0x20. The row starts zeroed, so clear pixels and
        // padding need no write.
        for (int x = 0; x < width; ++x)
            if (bitOf(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// Two pixels share a byte, the left one in the high half: indices 3 and 10 make 0x3A.
Bytes PackNibbleRows(const IndexedImage& image) {
    Bytes rows;
    const uint32_t stride = RowStride(image.Width(), 4);
    for (int y = image.Height() - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int x = 0; x < image.Width(); ++x) {
            // Without the mask, an index above 15 at an odd x would spill into its left
            // neighbour's half.
            const uint8_t index = image.At(x, y) & 0x0F;
            row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

// ICONDIR plus one ICONDIRENTRY; the two 16-bit fields are planes and bit count for an icon,
// the hotspot for a cursor.
void WriteIconDirectory(ByteWriter& out, uint16_t type, uint8_t colourCount, uint16_t field1, uint16_t field2,
                        uint32_t imageSize) {
    out.U16(0);     // reserved
    out.U16(type);  // 1 icon, 2 cursor
    out.U16(1);     // one image
    out.U8(32);     // width
    out.U8(32);     // height
    out.U8(colourCount);
    out.U8(0);  // reserved
    out.U16(field1);
    out.U16(field2);
    out.U32(imageSize);
    out.U32(6 + 16);  // the image follows the directory
}

// Icon and cursor headers carry 32x32 as constants, so any other size must be refused before
// packing starts.
void RequireSize(const auto& grid, int width, int height, const char* what) {
    if (grid.Width() != width || grid.Height() != height) throw std::invalid_argument(what);
}

}  // namespace

Bytes EncodePaletteBmp(const PalettePicture& picture) {
    const IndexedImage& px = picture.pixels;
    const uint32_t stride = RowStride(px.Width(), 8);
    const uint32_t imageSize = stride * px.Height();
    const uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 256 * 4;
    ByteWriter out;
    WriteFileHeader(out, pixelOffset + imageSize, pixelOffset);
    WriteInfoHeader(out, {px.Width(), px.Height(), 8, imageSize, 256, 256});
    for (Rgb c : picture.palette.entries) WriteColour(out, c);
    // Black filler brings the table to the 256 entries that pixelOffset counts: 14 + 40 + 1024 =
    // 1078. That holds only while the palette supplies exactly 16 entries; another number would
    // move the pixels away from the offset.
    for (int i = 16; i < 256; ++i) WriteColour(out, {0, 0, 0});
    for (int y = px.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < px.Width(); ++x) out.U8(px.At(x, y));
        for (uint32_t pad = px.Width(); pad < stride; ++pad) out.U8(0);
    }
    return out.Take();
}

Bytes EncodeRgbBmp(const RgbImage& image) {
    const uint32_t stride = RowStride(image.Width(), 24);
    const uint32_t imageSize = stride * image.Height();
    const uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize;
    ByteWriter out;
    WriteFileHeader(out, pixelOffset + imageSize, pixelOffset);
    WriteInfoHeader(out, {image.Width(), image.Height(), 24, imageSize, 0, 0});
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            const Rgb c = image.At(x, y);
            out.U8(c.b);
            out.U8(c.g);
            out.U8(c.r);
        }
        // Padding is counted in bytes, not pixels: 3 pixels fill 9 bytes and need 3 more to reach
        // a stride of 12.
        for (uint32_t pad = image.Width() * 3; pad < stride; ++pad) out.U8(0);
    }
    return out.Take();
}

Bytes EncodeBitBmp(const BitGrid& bits) {
    const Bytes rows = PackBitRows(bits.Width(), bits.Height(), [&](int x, int y) { return bits.At(x, y); });
    const uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 2 * 4;
    ByteWriter out;
    WriteFileHeader(out, pixelOffset + static_cast<uint32_t>(rows.size()), pixelOffset);
    WriteInfoHeader(out, {bits.Width(), bits.Height(), 1, static_cast<uint32_t>(rows.size()), 2, 2});
    // Bit 0 picks the first entry and bit 1 the second, so this order is what makes set cells
    // white.
    WriteColour(out, {0, 0, 0});
    WriteColour(out, {255, 255, 255});
    out.Append(rows);
    return out.Take();
}

// Header, colours, XOR rows and AND rows take 40 + 64 + 512 + 128 = 744 bytes, padded to 1,024.
// The directory declares the padded size, whereas the info header counts just the 640 bytes of
// rows.
Bytes EncodeIcon(const IndexedImage& colours, const BitGrid& transparent) {
    RequireSize(colours, 32, 32, "icon colours must be 32x32");
    RequireSize(transparent, 32, 32, "icon mask must be 32x32");
    const Bytes xorRows = PackNibbleRows(colours);
    const Bytes andRows = PackBitRows(32, 32, [&](int x, int y) { return transparent.At(x, y); });
    ByteWriter out;
    WriteIconDirectory(out, 1, 16, 1, 4, kIconImageSize);
    const size_t imageStart = out.Size();
    // Height 64 covers both 32-row bitmaps. Zero colours used means the full table for the bit
    // depth, here 16.
    WriteInfoHeader(out, {32, 64, 4, static_cast<uint32_t>(xorRows.size() + andRows.size()), 0, 0});
    for (Rgb c : kStandardColours) WriteColour(out, c);
    out.Append(xorRows);
    out.Append(andRows);
    // The directory's 22 bytes come on top of the image size, so the file ends at 1,046 bytes.
    out.PadTo(imageStart + kIconImageSize);
    return out.Take();
}

// The image is not padded here, so the directory gets its exact size: 40 + 8 + 128 + 128 = 304
// bytes. Windows ANDs the screen with the mask and then XORs the image, so a cell set in both
// grids would invert the screen instead of leaving it unchanged.
Bytes EncodeCursor(const BitGrid& white, const BitGrid& transparent, Hotspot hotspot) {
    RequireSize(white, 32, 32, "cursor image must be 32x32");
    RequireSize(transparent, 32, 32, "cursor mask must be 32x32");
    const Bytes xorRows = PackBitRows(32, 32, [&](int x, int y) { return white.At(x, y); });
    const Bytes andRows = PackBitRows(32, 32, [&](int x, int y) { return transparent.At(x, y); });
    const uint32_t imageSize =
        kInfoHeaderSize + 2 * 4 + static_cast<uint32_t>(xorRows.size() + andRows.size());
    ByteWriter out;
    WriteIconDirectory(out, 2, 2, hotspot.x, hotspot.y, imageSize);
    WriteInfoHeader(out, {32, 64, 1, static_cast<uint32_t>(xorRows.size() + andRows.size()), 0, 0});
    WriteColour(out, {0, 0, 0});
    WriteColour(out, {255, 255, 255});
    out.Append(xorRows);
    out.Append(andRows);
    return out.Take();
}

}  // namespace artgen

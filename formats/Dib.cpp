// BMP reading and writing for Dib. The layout checked on reading: "BM", file size, two reserved
// words, pixel offset; then a BITMAPINFOHEADER (40 bytes, one plane, BI_RGB, 1/8/24 bpp), the colour
// table, and the rows padded to 32 bits, bottom-up for a positive height, top-down for a negative one.
#include "formats/Dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace formats {
namespace {

// Converts between the bytes of a BMP file and a Dib, whose pixels lie top row first without
// padding: one index byte per pixel for 1 and 8 bits, three bytes for 24. Both readers start with
// CheckLayout, which proves that the headers, colour table and rows lie within the file; the
// loading code after it indexes without bounds checks of its own. ReadDib copies the rows out,
// while ReadDibInPlace gives a view onto the caller's bytes, for 8-bit files only. WriteDib checks
// the whole Dib before it appends the first byte. A refusal leaves through Fail as a DibError.
constexpr std::size_t kHeadersSize = kBmpFileHeaderSize + kBmpInfoHeaderSize;
constexpr std::uint32_t BI_RGB = 0;

[[noreturn]] void Fail(const std::string& why) { throw DibError("invalid bitmap: " + why); }

// The callers have checked that the bytes are there.
std::uint16_t LoadWord(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
std::uint32_t LoadDword(std::span<const std::uint8_t> b, std::size_t at) {
    // Each byte is widened to unsigned before its shift: a byte of 0x80 or more shifted by 24 as a
    // plain int would reach the sign bit.
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
void StoreWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void StoreDword(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
}

bool IsSupportedBitCount(std::uint16_t bitCount) { return bitCount == 1 || bitCount == 8 || bitCount == 24; }

struct InfoHeader {
    std::int32_t width;
    std::int32_t height;  // as stored: negative for top-down rows
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t clrUsed;
    std::uint32_t clrImportant;
};

InfoHeader LoadInfoHeader(std::span<const std::uint8_t> file) {
    const std::size_t at = kBmpFileHeaderSize;
    // Comes after CheckFileHeader, which makes sure that both headers are present.
    if (LoadDword(file, at) != kBmpInfoHeaderSize)
        Fail("information header size is " + std::to_string(LoadDword(file, at)) + ", expected 40");
    // The values must stay in the order of InfoHeader's fields. The signed casts bring back
    // negative numbers: a stored 0xFFFFFFFE becomes a height of -2, meaning two rows, top-down.
    return {std::int32_t(LoadDword(file, at + 4)),
            std::int32_t(LoadDword(file, at + 8)),
            LoadWord(file, at + 12),
            LoadWord(file, at + 14),
            LoadDword(file, at + 16),
            LoadDword(file, at + 20),
            std::int32_t(LoadDword(file, at + 24)),
            std::int32_t(LoadDword(file, at + 28)),
            LoadDword(file, at + 32),
            LoadDword(file, at + 36)};
}

// Takes the height without its sign. Refusing zero matters later: the row code computes height -
// 1, and CheckIndices needs at least one pixel in a row.
void CheckDimensions(std::int32_t width, std::int32_t height) {
    if (width <= 0 || width > kMaxDibDimension)
        Fail("width " + std::to_string(width) + " is outside 1.." + std::to_string(kMaxDibDimension));
    if (height <= 0 || height > kMaxDibDimension)
        Fail("height " + std::to_string(height) + " is outside 1.." + std::to_string(kMaxDibDimension));
}

void CheckFormat(const InfoHeader& info) {
    if (info.planes != 1) Fail("plane count is " + std::to_string(info.planes) + ", expected 1");
    if (!IsSupportedBitCount(info.bitCount))
        Fail(std::to_string(info.bitCount) + " bits per pixel is not supported (1, 8 or 24)");
    if (info.compression != BI_RGB) Fail("compressed bitmaps are not supported");
    // The smallest 32-bit value has no positive counterpart, so it must be refused before the
    // negation below and the one in CheckLayout.
    if (info.height == std::numeric_limits<std::int32_t>::min()) Fail("height is out of range");
    CheckDimensions(info.width, info.height < 0 ? -info.height : info.height);
}

// Gives the number of colour table entries present in the file. A stored count of 0 stands for a
// full table: 2 entries at 1 bit, 256 at 8 bits. Needs CheckFormat to have run, so that the shift
// only sees 1 or 8.
std::size_t PaletteSize(const InfoHeader& info) {
    if (info.bitCount == 24) {
        if (info.clrUsed != 0) Fail("a 24-bit bitmap with a colour table is not supported");
        return 0;
    }
    const std::uint32_t full = std::uint32_t(1) << info.bitCount;
    if (info.clrUsed > full)
        Fail("colour table of " + std::to_string(info.clrUsed) + " entries for " +
             std::to_string(info.bitCount) + " bits per pixel");
    return info.clrUsed == 0 ? full : info.clrUsed;
}

// Entries are four bytes each, straight after the headers. The caller must have checked that the
// table fits, as CheckLayout does by way of the pixel offset.
std::vector<RGBQUAD> LoadPalette(std::span<const std::uint8_t> file, std::size_t entries) {
    std::vector<RGBQUAD> palette(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = kHeadersSize + 4 * i;
        palette[i] = {file[at], file[at + 1], file[at + 2], file[at + 3]};
    }
    return palette;
}

std::uint8_t IndexAt(std::span<const std::uint8_t> row, std::int32_t x, std::uint16_t bitCount) {
    if (bitCount == 8) return row[std::size_t(x)];
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by 7 -
    // 2 = 5.
    return std::uint8_t((row[std::size_t(x) / 8] >> (7 - x % 8)) & 1);
}

[[noreturn]] void FailIndex(std::int32_t x, std::size_t y, std::uint8_t index, std::size_t entries) {
    Fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " + std::to_string(index) +
         " of a " + std::to_string(entries) + "-entry table");
}

// Every index of an 8-bit row names an entry of the colour table: checked in one pass, and not at
// all for a full table, which every byte names (the rows of a picture drawn in place are then not
// read before they are drawn).
void CheckIndices(const std::uint8_t* row, std::int32_t width, std::size_t entries, std::size_t y) {
    // Only the first width bytes count, so the padding after them may hold anything.
    if (entries > 0xFF || *std::max_element(row, row + width) < entries) return;
    // Reached only when some index is too large; this second pass finds the leftmost one for the
    // message.
    for (std::int32_t x = 0; x < width; ++x)
        if (row[x] >= entries) FailIndex(x, y, row[x], entries);
}

void LoadRow(std::span<const std::uint8_t> row, Dib& dib, std::size_t y) {
    const std::size_t pixelSize = DibPixelSize(dib.bitCount);
    // The pixels must already have their full size. Here y is the row in the Dib, counted from the
    // top, not the row's place in the file.
    std::uint8_t* out = dib.pixels.data() + y * std::size_t(dib.width) * pixelSize;
    // Bytes of a palette bitmap are its indices: copied as they are.
    if (dib.bitCount == 8) {
        CheckIndices(row.data(), dib.width, dib.palette.size(), y);
        std::memcpy(out, row.data(), std::size_t(dib.width));
        return;
    }
    if (dib.bitCount == 24) {
        // The file stores blue, green, red; the Dib holds red, green, blue. Counting to width * 3
        // leaves the padding out.
        for (std::size_t at = 0; at < std::size_t(dib.width) * 3; at += 3, out += 3)
            out[0] = row[at + 2], out[1] = row[at + 1], out[2] = row[at];
        return;
    }
    for (std::int32_t x = 0; x < dib.width; ++x) {
        const std::uint8_t index = IndexAt(row, x, dib.bitCount);
        // At 1 bit this can only fail for a table of one entry, when a pixel's bit is set.
        if (index >= dib.palette.size()) FailIndex(x, y, index, dib.palette.size());
        *out++ = index;
    }
}

// Pixel array bytes for a checked geometry; the dimension limits keep this far from overflow.
std::size_t ImageBytes(std::int32_t width, std::int32_t height, std::uint16_t bitCount) {
    const std::size_t bytes = DibRowStride(width, bitCount) * std::size_t(height);
    if (bytes > kMaxDibImageBytes) Fail("pixel array of " + std::to_string(bytes) + " bytes is too large");
    return bytes;
}

std::uint32_t CheckFileHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kHeadersSize)
        Fail("file of " + std::to_string(file.size()) + " bytes is shorter than its headers");
    if (file[0] != 'B' || file[1] != 'M') Fail("missing \"BM\" signature");
    // The match must be exact, so a file with bytes missing or appended is refused, as long as its
    // size field was left alone.
    if (LoadDword(file, 2) != file.size())
        Fail("file header gives " + std::to_string(LoadDword(file, 2)) + " bytes, the file has " +
             std::to_string(file.size()));
    return LoadDword(file, 10);
}

}  // namespace

std::size_t DibRowStride(std::int32_t width, std::uint16_t bitCount) {
    // Rounds the row's bits up to whole 32-bit units, then gives bytes. Ten pixels at 24 bits:
    // (240 + 31) / 32 = 8 units, 32 bytes, of which 30 hold pixels.
    return (std::size_t(width) * bitCount + 31) / 32 * 4;
}

// The size in a Dib, not in the file: a 1-bit pixel takes a whole byte here.
std::size_t DibPixelSize(std::uint16_t bitCount) { return bitCount == 24 ? 3 : 1; }

namespace {

// Where the parts of a checked file lie.
struct Layout {
    InfoHeader info;
    std::int32_t height;  // positive
    bool topDown;
    // Colour table entries, 0 for 24 bits.
    std::size_t entries;
    std::uint32_t offBits;
    std::size_t stride;
};

// The order of the checks counts: the file's length before the information header is read, the
// format before the height is negated and the table sized, and the table's end before the pixel
// offset is accepted. A gap between table and pixels is allowed.
Layout CheckLayout(std::span<const std::uint8_t> file) {
    const std::uint32_t offBits = CheckFileHeader(file);
    const InfoHeader info = LoadInfoHeader(file);
    CheckFormat(info);
    const bool topDown = info.height < 0;
    const std::int32_t height = topDown ? -info.height : info.height;
    const std::size_t entries = PaletteSize(info);
    const std::size_t paletteEnd = kHeadersSize + 4 * entries;
    if (offBits < paletteEnd)
        Fail("pixel data at offset " + std::to_string(offBits) + " overlaps the headers");
    const std::size_t imageBytes = ImageBytes(info.width, height, info.bitCount);
    // Zero is accepted as "not given"; any other value must equal the rows with their padding.
    if (info.sizeImage != 0 && info.sizeImage != imageBytes)
        Fail("image size field is " + std::to_string(info.sizeImage) + ", rows need " +
             std::to_string(imageBytes));
    // The first test keeps the unsigned subtraction from wrapping, and subtracting avoids a sum
    // that could overflow.
    if (offBits > file.size() || file.size() - offBits < imageBytes)
        Fail("pixel data of " + std::to_string(imageBytes) + " bytes at offset " + std::to_string(offBits) +
             " runs past the end of the file");
    return {info, height, topDown, entries, offBits, DibRowStride(info.width, info.bitCount)};
}

}  // namespace

Dib ReadDib(std::span<const std::uint8_t> file) {
    const Layout l = CheckLayout(file);
    Dib dib{l.info.width,
            l.height,
            l.info.bitCount,
            LoadPalette(file, l.entries),
            {},
            l.info.xPelsPerMeter,
            l.info.yPelsPerMeter,
            l.info.clrImportant};
    dib.pixels.resize(std::size_t(dib.width) * std::size_t(dib.height) * DibPixelSize(dib.bitCount));
    for (std::size_t stored = 0; stored < std::size_t(dib.height); ++stored) {
        // With three bottom-up rows, stored rows 0, 1, 2 become rows 2, 1, 0.
        const std::size_t y = l.topDown ? stored : std::size_t(dib.height) - 1 - stored;
        LoadRow(file.subspan(l.offBits + stored * l.stride, l.stride), dib, y);
    }
    return dib;
}

std::optional<DibView> ReadDibInPlace(std::span<const std::uint8_t> file) {
    const Layout l = CheckLayout(file);
    // A valid file of 1 or 24 bits gives no view, whereas an invalid one throws. Such a file can
    // still be read with ReadDib.
    if (l.info.bitCount != 8) return std::nullopt;
    const std::uint8_t* first = file.data() + l.offBits;  // the first row stored
    for (std::size_t stored = 0; stored < std::size_t(l.height); ++stored) {
        const std::size_t y = l.topDown ? stored : std::size_t(l.height) - 1 - stored;
        CheckIndices(first + stored * l.stride, l.info.width, l.entries, y);
    }
    const auto step = static_cast<std::ptrdiff_t>(l.stride);
    // The row pointer leads into the caller's bytes, which must outlive the view. It starts at the
    // top row, and the step leads to the next one down: for three bottom-up rows with a stride of
    // 12 it starts 24 bytes after the first stored row and steps by -12.
    return DibView{l.info.width, l.height, LoadPalette(file, l.entries),
                   l.topDown ? first : first + (l.height - 1) * step, l.topDown ? step : -step};
}

namespace {

// Holds a Dib to the same limits as the readers, so that StoreRow can index the pixels freely. The
// bit count is checked before it is used as a shift.
void CheckWritable(const Dib& dib) {
    CheckDimensions(dib.width, dib.height);
    if (!IsSupportedBitCount(dib.bitCount))
        Fail(std::to_string(dib.bitCount) + " bits per pixel is not supported (1, 8 or 24)");
    const std::size_t maxEntries = dib.bitCount == 24 ? 0 : std::size_t(1) << dib.bitCount;
    if (dib.bitCount != 24 && (dib.palette.empty() || dib.palette.size() > maxEntries))
        Fail("an indexed bitmap needs 1 to " + std::to_string(maxEntries) + " colour table entries");
    if (dib.bitCount == 24 && !dib.palette.empty()) Fail("a 24-bit bitmap has no colour table");
    // Called only for its size limit; the result is not needed here.
    ImageBytes(dib.width, dib.height, dib.bitCount);
    if (dib.pixels.size() != std::size_t(dib.width) * std::size_t(dib.height) * DibPixelSize(dib.bitCount))
        Fail("pixel array does not match the dimensions");
    if (dib.bitCount != 24)
        for (std::uint8_t index : dib.pixels)
            if (index >= dib.palette.size())
                Fail("pixel index " + std::to_string(index) + " past the colour table");
}

void StoreRow(const Dib& dib, std::size_t y, std::vector<std::uint8_t>& out) {
    // Starting from zeros gives zero padding, and lets the 1-bit case set bits without clearing
    // any.
    std::vector<std::uint8_t> row(DibRowStride(dib.width, dib.bitCount), 0);
    const std::size_t pixelSize = DibPixelSize(dib.bitCount);
    const std::uint8_t* in = dib.pixels.data() + y * std::size_t(dib.width) * pixelSize;
    for (std::size_t x = 0; x < std::size_t(dib.width); ++x) {
        if (dib.bitCount == 24) {
            row[3 * x] = in[3 * x + 2], row[3 * x + 1] = in[3 * x + 1], row[3 * x + 2] = in[3 * x];
        } else if (dib.bitCount == 8) {
            row[x] = in[x];
        } else if (in[x]) {
            // The mirror of IndexAt: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
    out.insert(out.end(), row.begin(), row.end());
}

}  // namespace

std::vector<std::uint8_t> WriteDib(const Dib& dib) {
    CheckWritable(dib);
    const std::size_t imageBytes = ImageBytes(dib.width, dib.height, dib.bitCount);
    const std::size_t offBits = kHeadersSize + 4 * dib.palette.size();
    std::vector<std::uint8_t> out;
    out.reserve(offBits + imageBytes);
    out.push_back('B'), out.push_back('M');
    StoreDword(out, std::uint32_t(offBits + imageBytes));
    // The two reserved words, written as one.
    StoreDword(out, 0);
    StoreDword(out, std::uint32_t(offBits));
    StoreDword(out, std::uint32_t(kBmpInfoHeaderSize));
    StoreDword(out, std::uint32_t(dib.width));
    // The height is positive, so the rows must follow bottom-up, as the last loop stores them. A
    // file read top-down is therefore written back bottom-up.
    StoreDword(out, std::uint32_t(dib.height));
    StoreWord(out, 1);
    StoreWord(out, dib.bitCount);
    StoreDword(out, BI_RGB);
    StoreDword(out, std::uint32_t(imageBytes));
    StoreDword(out, std::uint32_t(dib.xPelsPerMeter));
    StoreDword(out, std::uint32_t(dib.yPelsPerMeter));
    // The count is written out even for a full table, 256 rather than 0; PaletteSize reads both
    // alike. For 24 bits it is 0, as the reader demands.
    StoreDword(out, std::uint32_t(dib.palette.size()));
    StoreDword(out, dib.colorsImportant);
    for (const RGBQUAD& q : dib.palette)
        out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
    for (std::size_t stored = 0; stored < std::size_t(dib.height); ++stored)
        StoreRow(dib, std::size_t(dib.height) - 1 - stored, out);
    return out;
}

}  // namespace formats

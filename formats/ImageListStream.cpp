// Image-list stream writer and strict reader. Header, little-endian: "IL", version, count, capacity,
// growth, cx, cy (16 bits each), background colour (32), flags (16), four overlay indices (16 each).
#include "formats/ImageListStream.h"

#include <string>

#include "formats/Dib.h"

namespace formats {
namespace {

// Turns an ImageListData into one byte stream and back. Writing checks the geometry and the pixel
// buffers first, then appends the header, the colour bitmap and, when the flags ask for it, the
// mask bitmap. Reading goes the same way round: the header is loaded and its geometry checked
// before a bitmap is decoded, then an offset moves through the bitmaps, and the images are cut out
// of their cells. Both directions take sizes and cell positions from the same helpers, so the
// layout cannot differ between them. What is refused here leaves through Fail as an
// ImageListError.
[[noreturn]] void Fail(const std::string& why) { throw ImageListError("invalid image list: " + why); }

// Does no bounds check of its own: the caller must know that at + 1 lies inside the span. Bytes 34
// 12 (hex) give 0x1234.
std::uint16_t LoadWord(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
std::uint32_t LoadDword(std::span<const std::uint8_t> b, std::size_t at) {
    return LoadWord(b, at) | (std::uint32_t(LoadWord(b, at + 2)) << 16);
}
void StoreWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void StoreDword(std::vector<std::uint8_t>& out, std::uint32_t v) {
    StoreWord(out, std::uint16_t(v));
    StoreWord(out, std::uint16_t(v >> 16));
}

bool HasMask(std::uint16_t flags) { return (flags & ILC_MASK) != 0; }
// Rounds up, so a partly used row still counts: capacity 4 gives (4 + 3) / 4 = 1 row, capacity 5
// gives 2.
std::size_t CellRows(std::size_t capacity) { return (capacity + kImageListColumns - 1) / kImageListColumns; }
std::size_t PixelCount(const ImageListData& list) { return std::size_t(list.cx) * list.cy; }

bool IsKnownColourDepth(std::uint16_t depth) {
    for (std::uint16_t known : {0x00, 0x04, 0x08, 0x10, 0x18, 0x20, 0xFE})
        if (depth == known) return true;
    return false;
}

// Shared by writer and reader: the geometry must give bitmaps that a Dib can hold.
void CheckGeometry(const ImageListData& list, std::size_t count) {
    if (list.cx == 0 || list.cy == 0)
        Fail("image size " + std::to_string(list.cx) + "x" + std::to_string(list.cy));
    // A capacity of at least 1 gives the bitmaps at least one row, and a count within the capacity
    // gives each image a cell of its own.
    if (list.capacity == 0 || count > list.capacity)
        Fail(std::to_string(count) + " images for a capacity of " + std::to_string(list.capacity));
    // Computed in std::size_t before anything is narrowed; BitmapWidth and BitmapHeight cast to 32
    // bits and rely on this limit having been checked.
    if (std::size_t(list.cx) * kImageListColumns > std::size_t(kMaxDibDimension) ||
        CellRows(list.capacity) * list.cy > std::size_t(kMaxDibDimension))
        Fail("bitmap for " + std::to_string(list.capacity) + " images of " + std::to_string(list.cx) + "x" +
             std::to_string(list.cy) + " is too large");
    // The mask bit is outside ILC_COLORDDB, so it takes no part in the depth comparison and both
    // 0x18 and 0x19 pass.
    if ((list.flags & 0xFF00) != 0 || !IsKnownColourDepth(list.flags & ILC_COLORDDB))
        Fail("unsupported flags " + std::to_string(list.flags));
    // Each overlay is -1 or the index of an image in the list: with 3 images, -1 to 2 pass, and an
    // empty list allows only -1.
    for (std::int16_t overlay : list.overlays)
        if (overlay < -1 || overlay >= std::int16_t(count))
            Fail("overlay image " + std::to_string(overlay) + " of " + std::to_string(count) + " images");
}

std::int32_t BitmapWidth(const ImageListData& list) { return std::int32_t(list.cx) * kImageListColumns; }
std::int32_t BitmapHeight(const ImageListData& list) {
    return std::int32_t(CellRows(list.capacity) * list.cy);
}

// Offset in a top-down pixel array of the given bitmap width of pixel (x, y) of image i.
std::size_t CellPixel(const ImageListData& list, std::size_t i, std::size_t x, std::size_t y) {
    // With 16x16 images, image 5 sits in column 1, row 1, so left and top are both 16. Its pixel
    // (2, 3) is then at (16 + 3) * 64 + 16 + 2 = 1234. The result counts pixels, so a caller with
    // three bytes per pixel multiplies it by 3.
    const std::size_t left = (i % kImageListColumns) * list.cx, top = (i / kImageListColumns) * list.cy;
    return (top + y) * std::size_t(BitmapWidth(list)) + left + x;
}

Dib ColourBitmap(const ImageListData& list) {
    Dib dib{BitmapWidth(list), BitmapHeight(list), 24, {}, {}, 0, 0, 0};
    // Zero-filled, so cells that have no image stay black.
    dib.pixels.assign(std::size_t(dib.width) * std::size_t(dib.height) * 3, 0);
    // Indexes the image buffers unchecked; CheckImages must have passed before this runs.
    for (std::size_t i = 0; i < list.images.size(); ++i)
        for (std::size_t y = 0; y < list.cy; ++y)
            for (std::size_t x = 0; x < list.cx; ++x)
                for (std::size_t c = 0; c < 3; ++c)
                    dib.pixels[3 * CellPixel(list, i, x, y) + c] =
                        list.images[i].rgb[3 * (y * list.cx + x) + c];
    return dib;
}

// Cells without an image are masked out, so that nothing of them could ever be drawn.
Dib MaskBitmap(const ImageListData& list) {
    Dib dib{BitmapWidth(list), BitmapHeight(list), 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {}, 0, 0, 0};
    dib.pixels.assign(std::size_t(dib.width) * std::size_t(dib.height), 1);
    for (std::size_t i = 0; i < list.images.size(); ++i)
        for (std::size_t y = 0; y < list.cy; ++y)
            for (std::size_t x = 0; x < list.cx; ++x)
                dib.pixels[CellPixel(list, i, x, y)] = list.images[i].mask[y * list.cx + x] ? 1 : 0;
    return dib;
}

void CheckImages(const ImageListData& list) {
    for (std::size_t i = 0; i < list.images.size(); ++i) {
        if (list.images[i].rgb.size() != PixelCount(list) * 3)
            Fail("colour pixels of image " + std::to_string(i) + " do not match its size");
        // Without ILC_MASK the mask buffers are neither checked nor written, so whatever they hold
        // is dropped.
        if (HasMask(list.flags) && list.images[i].mask.size() != PixelCount(list))
            Fail("mask of image " + std::to_string(i) + " does not match its size");
    }
}

void StoreHeader(const ImageListData& list, std::vector<std::uint8_t>& out) {
    out.push_back('I'), out.push_back('L');
    // The count fits 16 bits because CheckGeometry has held it to the 16-bit capacity. Signature
    // and words take 14 bytes, colour 4, flags 2 and overlays 8, which makes kImageListHeaderSize;
    // LoadHeader reads at these fixed offsets, so a change of order must be made in both.
    for (std::uint16_t v :
         {kImageListVersion, std::uint16_t(list.images.size()), list.capacity, list.grow, list.cx, list.cy})
        StoreWord(out, v);
    StoreDword(out, list.bkColor);
    StoreWord(out, list.flags);
    for (std::int16_t overlay : list.overlays) StoreWord(out, std::uint16_t(overlay));
}

std::size_t LoadHeader(std::span<const std::uint8_t> stream, ImageListData& list) {
    // Must come first: the loads below go up to byte 27 without checks.
    if (stream.size() < kImageListHeaderSize)
        Fail("stream of " + std::to_string(stream.size()) + " bytes is shorter than the header");
    if (stream[0] != 'I' || stream[1] != 'L') Fail("missing \"IL\" signature");
    if (LoadWord(stream, 2) != kImageListVersion)
        Fail("unsupported version " + std::to_string(LoadWord(stream, 2)));
    // Returned instead of stored, since the list expresses its count only through images, which
    // are still empty here.
    const std::size_t count = LoadWord(stream, 4);
    list.capacity = LoadWord(stream, 6);
    list.grow = LoadWord(stream, 8);
    list.cx = LoadWord(stream, 10);
    list.cy = LoadWord(stream, 12);
    list.bkColor = LoadDword(stream, 14);
    list.flags = LoadWord(stream, 18);
    for (std::size_t i = 0; i < 4; ++i) list.overlays[i] = std::int16_t(LoadWord(stream, 20 + 2 * i));
    CheckGeometry(list, count);
    return count;
}

// Reads the BMP file at offset `at` and moves `at` past it.
Dib LoadBitmap(std::span<const std::uint8_t> stream, std::size_t& at, const char* which) {
    // The subtraction cannot wrap: at starts at the header size, already checked, and grows only
    // by sizes that fit the rest.
    if (stream.size() - at < kBmpFileHeaderSize) Fail(std::string(which) + " bitmap is missing or truncated");
    // The BMP file header keeps the file's total size at offset 2; it is what tells where the next
    // bitmap begins.
    const std::uint32_t size = LoadDword(stream, at + 2);
    if (size > stream.size() - at)
        Fail(std::string(which) + " bitmap of " + std::to_string(size) +
             " bytes runs past the end of the stream");
    try {
        Dib dib = ReadDib(stream.subspan(at, size));
        at += size;
        return dib;
    } catch (const DibError& e) {
        // Rethrown as this format's own error, with the bitmap named, so callers need not catch
        // DibError as well.
        Fail(std::string(which) + " bitmap: " + e.what());
    }
}

void CheckBitmapSize(const Dib& dib, const ImageListData& list, const char* which) {
    // Exact equality is needed, because CutImage computes its offsets from the list's geometry and
    // not from the bitmap's.
    if (dib.width != BitmapWidth(list) || dib.height != BitmapHeight(list))
        Fail(std::string(which) + " bitmap is " + std::to_string(dib.width) + "x" +
             std::to_string(dib.height) + ", expected " + std::to_string(BitmapWidth(list)) + "x" +
             std::to_string(BitmapHeight(list)));
}

void StorePixelRgb(const Dib& dib, std::size_t at, std::uint8_t* out) {
    if (dib.bitCount == 24) {
        out[0] = dib.pixels[3 * at], out[1] = dib.pixels[3 * at + 1], out[2] = dib.pixels[3 * at + 2];
        return;
    }
    // Below this point a pixel is one palette index, so a colour bitmap need not have the 24 bits
    // the writer uses.
    const RGBQUAD& q = dib.palette[dib.pixels[at]];
    out[0] = q.rgbRed, out[1] = q.rgbGreen, out[2] = q.rgbBlue;
}

ImageListImage CutImage(const ImageListData& list, std::size_t i, const Dib& colour, const Dib* mask) {
    ImageListImage image;
    image.rgb.resize(PixelCount(list) * 3);
    // With no mask bitmap the mask stays empty, which is how a list without ILC_MASK holds its
    // images.
    if (mask) image.mask.resize(PixelCount(list));
    for (std::size_t y = 0; y < list.cy; ++y)
        for (std::size_t x = 0; x < list.cx; ++x) {
            const std::size_t at = CellPixel(list, i, x, y);
            StorePixelRgb(colour, at, &image.rgb[3 * (y * list.cx + x)]);
            if (mask) image.mask[y * list.cx + x] = mask->pixels[at];
        }
    return image;
}

}  // namespace

std::vector<std::uint8_t> ImageList_Write(const ImageListData& list) {
    // Both checks run before any output is built, geometry first, as the buffer sizes are judged
    // by it.
    CheckGeometry(list, list.images.size());
    CheckImages(list);
    std::vector<std::uint8_t> out;
    StoreHeader(list, out);
    const std::vector<std::uint8_t> colour = WriteDib(ColourBitmap(list));
    out.insert(out.end(), colour.begin(), colour.end());
    if (HasMask(list.flags)) {
        const std::vector<std::uint8_t> mask = WriteDib(MaskBitmap(list));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

ImageListData ImageList_ReadHeader(std::span<const std::uint8_t> stream, std::size_t& count) {
    ImageListData list;
    count = LoadHeader(stream, list);
    return list;
}

ImageListData ImageList_Read(std::span<const std::uint8_t> stream) {
    ImageListData list;
    const std::size_t count = LoadHeader(stream, list);
    std::size_t at = kImageListHeaderSize;
    const Dib colour = LoadBitmap(stream, at, "colour");
    CheckBitmapSize(colour, list, "colour");
    Dib mask;
    if (HasMask(list.flags)) {
        mask = LoadBitmap(stream, at, "mask");
        CheckBitmapSize(mask, list, "mask");
        // At 1 bit per pixel the indices are 0 or 1, so CutImage can copy them straight into the
        // mask.
        if (mask.bitCount != 1) Fail("mask bitmap has " + std::to_string(mask.bitCount) + " bits per pixel");
    }
    if (at != stream.size()) Fail(std::to_string(stream.size() - at) + " bytes after the bitmaps");
    // Only the first count cells are cut; the bitmaps cover the whole capacity, and what the
    // remaining cells contain is ignored.
    for (std::size_t i = 0; i < count; ++i)
        list.images.push_back(CutImage(list, i, colour, HasMask(list.flags) ? &mask : nullptr));
    return list;
}

}  // namespace formats

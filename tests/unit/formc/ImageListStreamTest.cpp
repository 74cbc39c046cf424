// The image-list stream: the launcher's list byte for byte in its header and sizes, the placement of
// images in the bitmaps, the read-back, and the reader's refusal of damaged streams.
#include <gtest/gtest.h>

#include <functional>

#include "formats/Dib.h"
#include "formats/ImageListStream.h"

namespace {

using formats::ImageListData;
using formats::ImageListError;

// Builds image lists from computed pixels, writes them with ImageList_Write and inspects the
// bytes: a 28-byte header, a colour BMP and, when the flags ask for it, a mask BMP. Glyph makes
// the pixels, with mask 1 and black colour wherever a pixel is left out, and the seed makes the
// images differ. The tests read the bitmaps back on their own through ReadDib or the whole stream
// through ImageList_Read. Damaged streams and inconsistent lists must raise ImageListError.
formats::ImageListImage Glyph(int seed, int cx, int cy) {
    formats::ImageListImage image;
    for (int i = 0; i < cx * cy; ++i) {
        const bool out = (i + seed) % 5 == 0;
        image.mask.push_back(out ? 1 : 0);
        for (int c = 0; c < 3; ++c) image.rgb.push_back(out ? 0 : std::uint8_t(seed * 60 + i + c * 17));
    }
    return image;
}

// Two 20x20 images in a list with room for eight. At four cells across, both bitmaps become 80x40.
ImageListData LauncherList() {
    ImageListData list;
    list.capacity = 8;
    list.grow = 8;
    list.cx = list.cy = 20;
    list.images = {Glyph(1, 20, 20), Glyph(2, 20, 20)};
    return list;
}

std::uint32_t Dword(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
// Stores the low 16 bits of v, low byte first, so 0xFFFF fills both bytes.
void PutWord(std::vector<std::uint8_t>& b, std::size_t at, int v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

TEST(ImageListStream, LauncherListHasTheExactHeaderAndSizes) {
    const std::vector<std::uint8_t> stream = formats::ImageList_Write(LauncherList());
    ASSERT_EQ(stream.size(), 10224u);
    const std::vector<std::uint8_t> header(stream.begin(), stream.begin() + 28);
    // Read as words after the two letters: version 0x0101, count 2, capacity 8, grow 8, cell 20 by
    // 20, four bytes of background colour, flags 0x00FF and four unused overlays of -1.
    EXPECT_EQ(header, (std::vector<std::uint8_t>{'I',  'L',  0x01, 0x01, 2,    0,    8,    0,    8,    0,
                                                 20,   0,    20,   0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Byte 2 of a BMP holds its file size. The colour bitmap takes 54 + 40 * 240 = 9654 bytes, and
    // the mask 54 + 8 + 40 * 12 = 542; with the header that makes 10224.
    EXPECT_EQ(Dword(stream, 28 + 2), 9654u);
    EXPECT_EQ(Dword(stream, 28 + 9654 + 2), 542u);
}

TEST(ImageListStream, ImagesSitFourAcrossInBitmapsSizedByCapacity) {
    ImageListData list = LauncherList();
    list.capacity = 9;  // three rows of cells
    list.images.push_back(Glyph(3, 20, 20));
    list.images.push_back(Glyph(4, 20, 20));
    list.images.push_back(Glyph(5, 20, 20));  // image 4: first cell of the second row
    const std::vector<std::uint8_t> stream = formats::ImageList_Write(list);
    // The header stores no bitmap sizes, so the mask is found through the size field inside the
    // colour bitmap.
    const std::size_t colourSize = Dword(stream, 28 + 2);
    const formats::Dib colour = formats::ReadDib({stream.data() + 28, colourSize});
    const formats::Dib mask =
        formats::ReadDib({stream.data() + 28 + colourSize, stream.size() - 28 - colourSize});
    ASSERT_EQ(colour.width, 80);
    ASSERT_EQ(colour.height, 60);
    EXPECT_EQ(colour.bitCount, 24);
    EXPECT_EQ(mask.bitCount, 1);
    const auto pixel = [&](std::size_t x, std::size_t y) { return std::size_t(y) * 80 + x; };
    // Image 1 has its corner at (20, 0) and image 4 at (0, 20), so both the step across and the
    // wrap to a new row are checked.
    for (std::size_t i : {1u, 4u}) {
        const std::size_t left = (i % 4) * 20, top = (i / 4) * 20;
        for (std::size_t y = 0; y < 20; ++y)
            for (std::size_t x = 0; x < 20; ++x) {
                EXPECT_EQ(mask.pixels[pixel(left + x, top + y)], list.images[i].mask[y * 20 + x]);
                EXPECT_EQ(colour.pixels[3 * pixel(left + x, top + y)], list.images[i].rgb[3 * (y * 20 + x)]);
            }
    }
    // This is the last pixel of cell 11, while the list holds only images 0 to 4.
    EXPECT_EQ(mask.pixels[pixel(79, 59)], 1) << "cells without an image are masked out";
}

TEST(ImageListStream, ReadsBackWhatItWrote) {
    ImageListData withOverlays = LauncherList();
    withOverlays.overlays = {0, -1, -1, 1};
    ImageListData single;  // 16x16, capacity 4
    single.images = {Glyph(7, 16, 16)};
    ImageListData unmasked = LauncherList();
    unmasked.flags = formats::ILC_COLORDDB;
    // Without the mask flag no mask is written, so the images must have none for the read-back to
    // be equal.
    for (auto& image : unmasked.images) image.mask.clear();
    for (const ImageListData* list : {&withOverlays, &single, &unmasked})
        EXPECT_EQ(formats::ImageList_Read(formats::ImageList_Write(*list)), *list);
    EXPECT_EQ(formats::ImageList_Write(unmasked).size(), 28u + 9654u) << "no mask bitmap without ILC_MASK";
}

TEST(ImageListStream, EveryTruncationIsAnError) {
    const std::vector<std::uint8_t> stream = formats::ImageList_Write(LauncherList());
    for (std::size_t n = 0; n < stream.size(); ++n)
        EXPECT_THROW(formats::ImageList_Read({stream.data(), n}), ImageListError) << n << " bytes";
}

// A named change to a stream. The unnamed namespace keeps it apart from the type of the same name
// in DibTest.cpp.
struct Corruption {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

TEST(ImageListStream, DamagedStreamsAreErrors) {
    // The mask bitmap begins after the header and the colour bitmap, at 9682.
    const std::size_t mask = 28 + 9654;
    // Several cases set a header field against the unchanged 80x40 bitmaps: capacity 12 needs
    // three rows, so a height of 60, and width 21 needs 84 pixels across. Overlay index 2 is one
    // too many for images 0 and 1. Bytes 30 and 31 belong to the colour bitmap's size field and
    // raise it to 65535, past the 10224 bytes of the stream.
    const Corruption cases[] = {
        {"magic", [](auto& s) { s[1] = 'M'; }},
        {"version", [](auto& s) { PutWord(s, 2, 0x0100); }},
        {"count past capacity", [](auto& s) { PutWord(s, 4, 9); }},
        {"zero capacity", [](auto& s) { PutWord(s, 6, 0); }},
        {"capacity unlike the bitmap", [](auto& s) { PutWord(s, 6, 12); }},
        {"zero width", [](auto& s) { PutWord(s, 10, 0); }},
        {"width unlike the bitmap", [](auto& s) { PutWord(s, 10, 21); }},
        {"huge cells", [](auto& s) { PutWord(s, 10, 0xFFFF), PutWord(s, 12, 0xFFFF); }},
        {"unknown flags", [](auto& s) { PutWord(s, 18, 0x01FF); }},
        {"overlay past the images", [](auto& s) { PutWord(s, 20, 2); }},
        {"colour bitmap past the end", [](auto& s) { s[30] = 0xFF, s[31] = 0xFF; }},
        {"colour bitmap signature", [](auto& s) { s[28] = 'X'; }},
        {"mask bitmap past the end", [=](auto& s) { s[mask + 4] = 0x10; }},
        {"mask in colour", [=](auto& s) { s[mask + 28] = 8; }},
        {"trailing byte", [](auto& s) { s.push_back(0); }},
    };
    const std::vector<std::uint8_t> stream = formats::ImageList_Write(LauncherList());
    for (const Corruption& c : cases) {
        std::vector<std::uint8_t> bad = stream;
        c.apply(bad);
        EXPECT_THROW(formats::ImageList_Read(bad), ImageListError) << c.what;
    }
}

TEST(ImageListStream, WriterRefusesInconsistentLists) {
    ImageListData tooMany = LauncherList();
    tooMany.capacity = 1;
    ImageListData wrongPixels = LauncherList();
    // One byte fewer leaves 1199 of the 3 * 20 * 20 = 1200 that the cell size calls for.
    wrongPixels.images[1].rgb.pop_back();
    ImageListData missingMask = LauncherList();
    // The flags of this list still ask for a mask, so an image without one cannot be written.
    missingMask.images[0].mask.clear();
    for (const ImageListData* list : {&tooMany, &wrongPixels, &missingMask})
        EXPECT_THROW(formats::ImageList_Write(*list), ImageListError);
}

}  // namespace

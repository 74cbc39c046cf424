// Format facts shared by the three 8-bit pictures: headers, colour tables, sizes, which entries the
// pixels use and how much of each picture is background.
#include <gtest/gtest.h>

#include <array>

#include "tests/unit/art/art_files.h"

namespace art_test {
namespace {

using Table = std::array<Rgb, 14>;  // entries 2-15

// fileSize follows from the dimensions: 14 + 40 + 1024 bytes before the pixels, then rows padded
// to four bytes. For pressed.bmp a 197-pixel row takes 200 bytes, so 1078 + 200 x 226 = 46278.
struct PictureFacts {
    const char* file;
    uint32_t width, height, fileSize;
    double backgroundShare;
    Table entries;
};

// The order within entries matters, since zero-based position i stands for table index i + 2 and
// pixels hold indices. (239,239,156) is at position 11 for product.bmp, so index 13, but at 10 for
// pressed.bmp, so index 12.
const PictureFacts kPictures[] = {
    {"banner.bmp",
     640,
     90,
     58678,
     0.88,
     {{{247, 247, 247},
       {222, 239, 222},
       {198, 231, 198},
       {181, 214, 181},
       {156, 206, 156},
       {140, 189, 140},
       {115, 181, 115},
       {99, 165, 99},
       {90, 165, 90},
       {66, 156, 66},
       {57, 140, 57},
       {33, 132, 33},
       {16, 123, 16},
       {0, 115, 0}}}},
    {"product.bmp",
     200,
     200,
     41078,
     0.84,
     {{{255, 255, 247},
       {255, 255, 231},
       {255, 255, 222},
       {255, 255, 214},
       {247, 247, 214},
       {247, 247, 206},
       {247, 247, 198},
       {247, 247, 189},
       {247, 247, 181},
       {247, 247, 173},
       {247, 247, 165},
       {239, 239, 156},
       {239, 239, 148},
       {239, 239, 140}}}},
    {"pressed.bmp",
     197,
     226,
     46278,
     0.78,
     {{{255, 255, 247},
       {255, 255, 231},
       {255, 255, 222},
       {255, 255, 214},
       {247, 247, 214},
       {247, 247, 206},
       {247, 247, 198},
       {247, 247, 189},
       {247, 247, 181},
       {247, 247, 173},
       {239, 239, 156},
       {239, 239, 148},
       {239, 239, 140},
       {226, 216, 199}}}},
};

class PictureFormat : public testing::TestWithParam<PictureFacts> {};

TEST_P(PictureFormat, HeadersAreTheUncompressed8BitLayout) {
    const PictureFacts& facts = GetParam();
    const BmpFile bmp = ReadBmp(facts.file);
    // The first check measures the bytes read, the second the size stated in the header; both must
    // match the expected figure.
    EXPECT_EQ(bmp.bytes.size(), facts.fileSize);
    EXPECT_EQ(bmp.fileSize, facts.fileSize);
    EXPECT_EQ(bmp.reserved, 0u);
    EXPECT_EQ(bmp.pixelOffset, 14u + 40u + 256u * 4u);
    const Dib& d = bmp.dib;
    EXPECT_EQ(d.headerSize, 40u);
    EXPECT_EQ(d.width, facts.width);
    EXPECT_EQ(d.height, facts.height);  // positive: bottom-up
    EXPECT_EQ(d.planes, 1u);
    EXPECT_EQ(d.bitsPerPixel, 8u);
    EXPECT_EQ(d.compression, 0u);
    EXPECT_EQ(d.xPelsPerMeter, 0u);
    EXPECT_EQ(d.yPelsPerMeter, 0u);
    EXPECT_EQ(d.coloursUsed, 256u);
    EXPECT_EQ(d.coloursImportant, 256u);
    EXPECT_EQ(bmp.pixelOffset + RowStride(facts.width, 8) * facts.height, facts.fileSize);
}

TEST_P(PictureFormat, ColourTableHoldsWhiteBackgroundAndThePicturesOwnColours) {
    const PictureFacts& facts = GetParam();
    const Dib d = ReadBmp(facts.file).dib;
    // ASSERT rather than EXPECT, because the loops below index up to 255 and would run past the
    // end of a shorter table.
    ASSERT_EQ(d.table.size(), 256u);
    EXPECT_EQ(d.table[0], (Rgb{255, 255, 255}));
    EXPECT_EQ(d.table[1], (Rgb{255, 255, 250}));
    for (size_t i = 2; i < 16; ++i) EXPECT_EQ(d.table[i], facts.entries[i - 2]) << "entry " << i;
    for (size_t i = 16; i < 256; ++i) EXPECT_EQ(d.table[i], (Rgb{0, 0, 0})) << "entry " << i;
    for (uint8_t reserved : d.tableReserved) EXPECT_EQ(reserved, 0);
}

TEST_P(PictureFormat, NoPixelUsesWhiteOrTheBlackEntries) {
    const Dib d = ReadBmp(GetParam().file).dib;
    // ASSERT ends the test at the first bad value, which avoids a failure message for each of tens
    // of thousands of pixels.
    for (uint32_t v : d.values) {
        ASSERT_GE(v, 1u);
        ASSERT_LE(v, 15u);
    }
}

TEST_P(PictureFormat, BackgroundShareIsAsDesigned) {
    const PictureFacts& facts = GetParam();
    const Dib d = ReadBmp(facts.file).dib;
    size_t background = 0;
    for (uint32_t v : d.values) background += v == 1;
    const double share = static_cast<double>(background) / d.values.size();
    // The tolerance is absolute: for the 200 x 200 product picture, 0.84 give or take 0.015 allows
    // 33,000 to 34,200 background pixels.
    EXPECT_NEAR(share, facts.backgroundShare, 0.015) << facts.file;
}

// The first five characters give the names banne, produ and press. GoogleTest needs these to be
// unique and does not accept the dot of a file name, so a new picture must differ within its first
// five characters.
INSTANTIATE_TEST_SUITE_P(Art, PictureFormat, testing::ValuesIn(kPictures),
                         [](const auto& p) { return std::string(p.param.file).substr(0, 5); });

}  // namespace
}  // namespace art_test

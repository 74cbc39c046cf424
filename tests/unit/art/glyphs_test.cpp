// The two menu glyphs: the strip's and mask's formats, each row's run of drawn pixels, and the colours
// of the flat and the lit arrowhead.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/unit/art/art_files.h"

namespace art_test {
namespace {

// Both columns are inclusive and count from the image's own left edge, not the strip's.
struct RowRun {
    int first, last;
};
// Rows 0-14 of images 0 and 1; rows 15-19 are empty.
constexpr RowRun kRuns[15][2] = {
    {{0, 2}, {0, 1}},   {{0, 4}, {0, 4}},   {{0, 6}, {0, 6}},   {{1, 9}, {1, 9}},   {{1, 12}, {1, 12}},
    {{1, 15}, {1, 15}}, {{2, 17}, {2, 18}}, {{2, 19}, {2, 19}}, {{2, 19}, {2, 19}}, {{2, 17}, {2, 17}},
    {{1, 14}, {1, 14}}, {{1, 11}, {1, 11}}, {{1, 8}, {0, 8}},   {{0, 5}, {0, 6}},   {{0, 2}, {0, 3}}};

const Rgb kPalest{239, 247, 239}, kPale{214, 239, 214};

// The test framework builds a new fixture for each test, so every test reads both files afresh.
struct Glyphs : testing::Test {
    BmpFile colours = ReadBmp("glyphs.bmp");
    BmpFile mask = ReadBmp("glyphs-mask.bmp");
    // A mask value of 0 marks a drawn pixel. The images lie side by side, 20 columns each, so
    // column 3 of image 1 is column 23 of the strip.
    bool Drawn(int image, int x, int y) const { return mask.dib.At(20 * image + x, y) == 0; }
    Rgb Colour(int image, int x, int y) const { return colours.dib.ColourAt(20 * image + x, y); }
};

TEST_F(Glyphs, StripIsA40x20TrueColourBitmap) {
    const Dib& d = colours.dib;
    // A row of 40 pixels at 3 bytes is 120 bytes, already a multiple of four, so there is no
    // padding.
    EXPECT_EQ(colours.bytes.size(), 54u + 120u * 20u);
    EXPECT_EQ(colours.fileSize, colours.bytes.size());
    EXPECT_EQ(colours.pixelOffset, 54u);
    EXPECT_EQ(d.headerSize, 40u);
    EXPECT_EQ(d.width, 40u);
    EXPECT_EQ(d.height, 20u);
    EXPECT_EQ(d.planes, 1u);
    EXPECT_EQ(d.bitsPerPixel, 24u);
    EXPECT_EQ(d.compression, 0u);
}

TEST_F(Glyphs, MaskIsA40x20OneBitBitmapOfBlackAndWhite) {
    const Dib& d = mask.dib;
    // The headers take 54 bytes and the two table entries 8, so the pixels start at 62. Each row's
    // 5 bytes are padded to 8.
    EXPECT_EQ(mask.bytes.size(), 54u + 8u + 8u * 20u);
    EXPECT_EQ(mask.fileSize, mask.bytes.size());
    EXPECT_EQ(mask.pixelOffset, 62u);
    EXPECT_EQ(d.width, 40u);
    EXPECT_EQ(d.height, 20u);
    EXPECT_EQ(d.bitsPerPixel, 1u);
    ASSERT_EQ(d.table.size(), 2u);
    EXPECT_EQ(d.table[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(d.table[1], (Rgb{255, 255, 255}));
}

TEST_F(Glyphs, EachRowIsOneRunAndMaskedOutPixelsAreBlack) {
    for (int image = 0; image < 2; ++image)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // The row test has to come first: kRuns holds only 15 rows, and rows 15 to 19 must
                // not index it.
                const bool expected = y < 15 && x >= kRuns[y][image].first && x <= kRuns[y][image].last;
                EXPECT_EQ(Drawn(image, x, y), expected) << "image " << image << " at " << x << "," << y;
                if (!expected) {
                    EXPECT_EQ(Colour(image, x, y), (Rgb{0, 0, 0})) << image << ": " << x << "," << y;
                }
            }
}

TEST_F(Glyphs, ImageZeroIsFlatPaleGreen) {
    for (int y = 0; y < 15; ++y)
        for (int x = kRuns[y][0].first; x <= kRuns[y][0].last; ++x)
            EXPECT_EQ(Colour(0, x, y), kPale) << x << "," << y;
}

TEST_F(Glyphs, ImageOneIsShadedBrightAboveDarkBelowPaleAtTheTips) {
    // Shades allowed in any band besides its body colours, for the pixels along the outline. They
    // are accepted wherever they occur in the row; only their number is limited, by the majority
    // check below.
    const std::vector<Rgb> edges = {kPalest,         kPale,         {173, 214, 173}, {148, 206, 148},
                                    {123, 181, 123}, {74, 181, 74}, {90, 156, 90},   {49, 140, 49}};
    struct Band {
        int firstRow, lastRow;
        std::vector<Rgb> body;
    };
    // Rows 0 and 14 are in no band, as their runs are only 2 and 4 pixels long; just their tips
    // are checked, after the loop.
    const Band kBands[] = {{1, 6, {{49, 173, 49}, {33, 165, 33}}},
                           {7, 7, {{24, 132, 24}}},
                           {8, 8, {{24, 132, 24}, {8, 123, 8}}},
                           {9, 13, {{0, 115, 0}, {0, 107, 0}}}};
    auto in = [](const std::vector<Rgb>& set, Rgb c) {
        return std::find(set.begin(), set.end(), c) != set.end();
    };
    for (const Band& band : kBands)
        for (int y = band.firstRow; y <= band.lastRow; ++y) {
            SCOPED_TRACE(testing::Message() << "row " << y);
            const RowRun run = kRuns[y][1];
            int body = 0;
            // Keyed by the green value alone, which is enough because the body colours within a
            // band differ in green (173 and 165, for example). A band with two colours of equal
            // green would need a fuller key.
            std::map<int, int> seen;  // which body colours appear
            for (int x = run.first; x <= run.last; ++x) {
                const Rgb c = Colour(1, x, y);
                EXPECT_TRUE(in(band.body, c) || in(edges, c)) << "column " << x;
                if (in(band.body, c)) ++body, ++seen[c.g];
            }
            // More than half the run: row 7 covers columns 2 to 19, 18 pixels, so at least 10 have
            // to be body colours.
            EXPECT_GT(2 * body, run.last - run.first + 1) << "mainly the band's colours";
            // Catches a band drawn in only one of its two shades, which the majority check would
            // let pass.
            EXPECT_EQ(seen.size(), band.body.size()) << "all of the band's colours";
            EXPECT_TRUE(Colour(1, run.last, y) == kPalest || Colour(1, run.last, y) == kPale) << "pale tip";
        }
    // The last drawn columns here are 1 in row 0 and 3 in row 14.
    for (int y : {0, 14}) EXPECT_EQ(Colour(1, kRuns[y][1].last, y), kPalest);
    // Rows 7 and 8 both reach column 19, the last one of the image, so the point is two pixels
    // high.
    EXPECT_EQ(Colour(1, 19, 7), kPalest);  // the arrowhead's point
    EXPECT_EQ(Colour(1, 19, 8), kPalest);
}

}  // namespace
}  // namespace art_test

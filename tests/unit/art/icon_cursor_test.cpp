// The application icon (ICO, one 32x32 16-colour image of exactly 1,024 bytes) and the hand cursor
// (CUR, one 32x32 monochrome image with its hotspot on the fingertip).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/art/art_files.h"

namespace art_test {
namespace {

// Indexes into the icon's colour table, whose order a test below pins down; 7 is the lighter grey
// (192) and 8 the darker (128). The uint32_t base lets them be compared directly with the pixel
// values.
enum Standard : uint32_t {
    kBlack = 0,
    kMaroon = 1,
    kNavy = 4,
    kSilver = 7,
    kGrey = 8,
    kGreen = 10,
    kBlue = 12,
    kCyan = 14,
    kWhite = 15
};

struct Box {
    int left, top, right, bottom;  // inclusive
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
// The boxes overlap: the carton's reaches into the monitor's at columns 7 to 13, rows 9 to 16. A
// count taken over one box can therefore include pixels of its neighbour.
constexpr Box kMonitor{7, 0, 29, 16}, kSystemUnit{11, 15, 31, 27}, kCarton{0, 9, 13, 31},
    kFlatShape{20, 28, 28, 31};

// Transparent pixels are left out because they hold index 0, the same as black; otherwise the
// ground would add to every count of kBlack.
int CountIn(const IconFile& icon, Box box, uint32_t colour) {
    int n = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            n += !icon.Transparent(x, y) && icon.image.At(x, y) == colour;
    return n;
}

TEST(Icon, DirectoryAndHeaderDescribeOne1024ByteImage) {
    const IconFile f = ReadIcon("mainicon.ico");
    // A 6-byte directory, one 16-byte entry and the image.
    EXPECT_EQ(f.bytes.size(), 6u + 16u + 1024u);
    EXPECT_EQ(f.reserved, 0u);
    EXPECT_EQ(f.type, 1u);
    EXPECT_EQ(f.count, 1u);
    EXPECT_EQ(f.width, 32u);
    EXPECT_EQ(f.height, 32u);
    EXPECT_EQ(f.colourCount, 16u);
    EXPECT_EQ(f.field1, 1u);  // planes
    EXPECT_EQ(f.field2, 4u);  // bits per pixel
    EXPECT_EQ(f.imageSize, 1024u);
    EXPECT_EQ(f.imageOffset, 22u);
    const Dib& d = f.image;
    EXPECT_EQ(d.headerSize, 40u);
    EXPECT_EQ(d.width, 32u);
    // Twice the image's 32 rows, because the field counts the mask's rows as well.
    EXPECT_EQ(d.height, 64u);
    EXPECT_EQ(d.planes, 1u);
    EXPECT_EQ(d.bitsPerPixel, 4u);
    EXPECT_EQ(d.compression, 0u);
    // 40 + 64 (table) + 512 (pixels) + 128 (mask) = 744, then zeros up to 1,024.
    for (size_t i = 22 + 744; i < f.bytes.size(); ++i) ASSERT_EQ(f.bytes[i], 0) << i;
}

TEST(Icon, ColourTableIsTheStandardSixteenInOrder) {
    const Rgb kStandard[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    const IconFile f = ReadIcon("mainicon.ico");
    // Stops the test before the loop can index past a shorter table.
    ASSERT_EQ(f.image.table.size(), 16u);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(f.image.table[i], kStandard[i]) << i;
}

TEST(Icon, DrawsOnlyTheComputerCartonAndShapeOverATransparentGround) {
    const IconFile f = ReadIcon("mainicon.ico");
    int transparent = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (f.Transparent(x, y)) {
                ++transparent;
                // Where the mask is 1, drawing combines the colour with the screen by XOR, so only
                // index 0, black, leaves the ground unchanged.
                EXPECT_EQ(f.image.At(x, y), kBlack) << "transparent pixels must not tint " << x << "," << y;
                continue;
            }
            const bool inside = kMonitor.Contains(x, y) || kSystemUnit.Contains(x, y) ||
                                kCarton.Contains(x, y) || kFlatShape.Contains(x, y);
            EXPECT_TRUE(inside) << x << "," << y;
        }
    EXPECT_GT(transparent, 60);
    // The corners and gaps that have to stay empty; column 17 in row 30 lies between the carton,
    // which ends at 13, and the flat shape, which begins at 20.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {31, 31}, {0, 5}, {17, 30}})
        EXPECT_TRUE(f.Transparent(x, y)) << x << "," << y;
}

TEST(Icon, ShowsTheDescribedParts) {
    const IconFile f = ReadIcon("mainicon.ico");
    constexpr Box kScreen{10, 2, 26, 11};
    // The screen box holds 17 * 10 = 170 pixels. The counts in this test are mostly lower limits,
    // so small changes to the drawing still pass.
    EXPECT_GT(CountIn(f, kScreen, kBlue), 80);
    EXPECT_EQ(CountIn(f, kScreen, kCyan), 2);
    // This box lies inside kScreen, so the same count of 2 in both means that no cyan pixel of the
    // screen is outside it.
    EXPECT_EQ(CountIn(f, {11, 3, 17, 6}, kCyan), 2) << "the glint sits at the screen's upper left";
    EXPECT_GE(CountIn(f, {20, 8, 29, 16}, kGreen), 1);  // the light, lower right of the front
    EXPECT_GT(CountIn(f, kMonitor, kSilver), 40);
    // A single row of 23 pixels, of which at least 16 have to be white.
    EXPECT_GT(CountIn(f, {7, 0, 29, 0}, kWhite), 15);    // highlight on the upper edge
    EXPECT_GT(CountIn(f, {29, 0, 29, 14}, kBlack), 10);  // shading on the right edge
    EXPECT_GT(CountIn(f, {14, 17, 31, 26}, kSilver), 80);
    // Column 31 is left out, unlike in the silver count above, so black along the right edge
    // cannot pass for the slot.
    EXPECT_GE(CountIn(f, {14, 17, 30, 26}, kBlack), 8);  // drive slot
    EXPECT_GT(CountIn(f, kCarton, kWhite), 60);
    EXPECT_GT(CountIn(f, kCarton, kBlue), 30);
    EXPECT_GT(CountIn(f, kCarton, kNavy), 10);
    EXPECT_GE(CountIn(f, kCarton, kMaroon), 2);
    // The two colours are added up, so the flaps may divide between silver and white in any
    // proportion.
    EXPECT_GT(CountIn(f, {0, 9, 13, 13}, kSilver) + CountIn(f, {0, 9, 13, 13}, kWhite), 10);  // the flaps
    EXPECT_GT(CountIn(f, kFlatShape, kBlack), 10);
    EXPECT_GE(CountIn(f, kFlatShape, kWhite), 1);
}

TEST(Cursor, DirectoryHoldsTheHotspotAndOne32x32MonochromeImage) {
    const IconFile f = ReadIcon("handpoint.cur");
    EXPECT_EQ(f.reserved, 0u);
    EXPECT_EQ(f.type, 2u);
    EXPECT_EQ(f.count, 1u);
    EXPECT_EQ(f.width, 32u);
    EXPECT_EQ(f.height, 32u);
    EXPECT_EQ(f.field1, 7u);  // hotspot x
    EXPECT_EQ(f.field2, 1u);  // hotspot y
    EXPECT_EQ(f.imageOffset, 22u);
    // The header, two table entries, then colours and mask at 4 bytes for each of 32 rows. Unlike
    // the icon, the file ends right there, as the next check requires.
    EXPECT_EQ(f.imageSize, 40u + 8u + 128u + 128u);
    EXPECT_EQ(f.bytes.size(), f.imageOffset + f.imageSize);
    const Dib& d = f.image;
    EXPECT_EQ(d.headerSize, 40u);
    EXPECT_EQ(d.width, 32u);
    EXPECT_EQ(d.height, 64u);
    EXPECT_EQ(d.bitsPerPixel, 1u);
    ASSERT_EQ(d.table.size(), 2u);
    EXPECT_EQ(d.table[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(d.table[1], (Rgb{255, 255, 255}));
}

TEST(Cursor, WhiteHandWithBlackOutlineWithinItsBox) {
    const IconFile f = ReadIcon("handpoint.cur");
    // Starts inside out, so the first opaque pixel sets all four sides.
    Box bounds{32, 32, -1, -1};
    int white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (f.Transparent(x, y)) {
                // A pixel with both mask and colour set to 1 would invert the screen beneath it.
                EXPECT_EQ(f.image.At(x, y), 0u) << "no inverted pixels: " << x << "," << y;
                continue;
            }
            bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
                      std::max(bounds.bottom, y)};
            // An opaque pixel is on the edge if one of its four direct neighbours is transparent;
            // diagonal ones do not count. The neighbour reads need the hand to stay off the
            // image's border, as the bounds expected below do.
            const bool edge = f.Transparent(x - 1, y) || f.Transparent(x + 1, y) || f.Transparent(x, y - 1) ||
                              f.Transparent(x, y + 1);
            if (edge) {
                EXPECT_EQ(f.image.At(x, y), 0u) << "outline is black at " << x << "," << y;
            }
            // Adds 1 for a white pixel and 0 for a black one.
            white += f.image.At(x, y) == 1;
        }
    EXPECT_EQ(bounds.left, 2);
    EXPECT_EQ(bounds.top, 1);
    EXPECT_EQ(bounds.right, 18);
    EXPECT_EQ(bounds.bottom, 23);
    EXPECT_GT(white, 150);
}

TEST(Cursor, IndexFingerPointsStraightUpToTheActivePoint) {
    const IconFile f = ReadIcon("handpoint.cur");
    // The same point as the hotspot in the directory test; if the hotspot moves, both have to
    // change.
    EXPECT_FALSE(f.Transparent(7, 1));
    // Comparing the two truth values checks both directions: columns 6 to 8 are drawn and every
    // other column of the row is transparent.
    for (int x = 0; x < 32; ++x) EXPECT_EQ(!f.Transparent(x, 1), x >= 6 && x <= 8) << x;  // the fingertip
    for (int y = 2; y <= 5; ++y)
        for (int x = 0; x < 32; ++x) {
            EXPECT_EQ(!f.Transparent(x, y), x >= 5 && x <= 9) << x << "," << y;  // the finger alone
            // Columns 5 and 9 are the outline, which the test above requires to be black. Row 1 is
            // not checked for white, since all of it is outline.
            if (x >= 6 && x <= 8) {
                EXPECT_EQ(f.image.At(x, y), 1u) << "white finger at " << x << "," << y;
            }
        }
}

}  // namespace
}  // namespace art_test

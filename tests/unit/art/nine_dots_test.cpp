// The product and pressed pictures on their own: disc places, sizes and colours, the gaps in the
// product picture, the lines of the pressed picture, and the areas that must stay background.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/unit/art/art_files.h"

namespace art_test {
namespace {

// Pixel values in these tests are colour table indices, not colours, so a constant fits just the
// table it was taken from. The yellow (239,239,156) sits at 13 in the product table and at 12 in
// the pressed one, which has no (247,247,165).
constexpr uint32_t kBackground = 1;
constexpr uint32_t kLightSpeckle = 11;        // RGB(247,247,173) in both tables
constexpr uint32_t kProductDarkSpeckle = 13;  // RGB(239,239,156)
constexpr uint32_t kPressedDarkSpeckle = 12;  // the same colour in the pressed table
constexpr uint32_t kBeige = 15;               // pressed table
constexpr uint32_t kNearBackground = 2;

struct Centre {
    int x, y;
};
// Product picture; the pressed picture's are one column left and fourteen rows down.
constexpr Centre kTop{100, 26}, kUpperLeft{64, 62}, kUpperRight{136, 62}, kLeft{27, 98}, kMiddle{100, 98},
    kRight{172, 98}, kLowerLeft{64, 134}, kLowerRight{136, 134}, kBottom{100, 171};
constexpr Centre kCentres[] = {kTop,   kUpperLeft, kUpperRight, kLeft,  kMiddle,
                               kRight, kLowerLeft, kLowerRight, kBottom};

// The shift cancels the pictures' different window positions: with the product at (13,83) and the
// pressed picture at (14,69), the top disc's (100,26) and (99,40) both land on window point
// (113,109).
Centre Pressed(Centre c) { return {c.x - 1, c.y + 14}; }
double Distance(int x, int y, Centre c) { return std::hypot(x - c.x, y - c.y); }

// Read once, on the first call, and shared by later calls; the reference stays valid because the
// object is static.
const Dib& Product() {
    static const Dib d = ReadBmp("product.bmp").dib;
    return d;
}
const Dib& PressedPicture() {
    static const Dib d = ReadBmp("pressed.bmp").dib;
    return d;
}

// Visits the pixels within radius of c by scanning a box of 20 either way, so a radius above 20
// would be cut off by the box. Positions outside the picture are skipped before d.At is called.
template <typename Visit>
void ForEachAround(const Dib& d, Centre c, double radius, Visit visit) {
    for (int y = c.y - 20; y <= c.y + 20; ++y)
        for (int x = c.x - 20; x <= c.x + 20; ++x)
            if (d.width > uint32_t(x) && d.rows > y && x >= 0 && y >= 0 && Distance(x, y, c) <= radius)
                visit(x, y, d.At(x, y));
}

TEST(PressedPicture, DiscsAreCentredOnTheirPlacesAnd33PixelsAcross) {
    for (Centre product : kCentres) {
        const Centre c = Pressed(product);
        SCOPED_TRACE(testing::Message() << "disc at " << c.x << "," << c.y);
        double sx = 0, sy = 0;
        int n = 0;
        ForEachAround(PressedPicture(), c, 16, [&](int x, int y, uint32_t v) {
            EXPECT_NE(v, kBackground) << x << "," << y;
            sx += x, sy += y, ++n;
        });
        EXPECT_NEAR(sx / n, c.x, 0.01);
        EXPECT_NEAR(sy / n, c.y, 0.01);
        // Across the disc's middle row and column: 33 pixels that are not background.
        int across = 0, down = 0;
        // The distance check above already demands the 33 pixels at offsets -16 to 16, so a count
        // of 33 means that both pixels at offset 17 are background.
        for (int d = -20; d <= 20; ++d) {
            across += PressedPicture().At(c.x + d, c.y) != kBackground && std::abs(d) <= 17;
            down += PressedPicture().At(c.x, c.y + d) != kBackground && std::abs(d) <= 17;
        }
        // The three discs in this row lie on the horizontal line, whose beige continues past their
        // rims and would raise the count: to 35 for the middle disc, where columns 82 and 116 are
        // beige as well. The vertical line does the same to the column count of the two discs
        // exempted below.
        if (product.y != kRight.y && product.y != kMiddle.y) {
            EXPECT_EQ(across, 33);
        }
        if (product.x != kUpperLeft.x) {
            EXPECT_EQ(down, 33);
        }
    }
}

TEST(ProductPicture, DiscsAreASpeckleOfTwoYellowsWithPaleRims) {
    for (Centre c : kCentres) {
        SCOPED_TRACE(testing::Message() << "disc at " << c.x << "," << c.y);
        int light = 0, dark = 0, rim = 0, outside = 0;
        // Distance sets the rule: up to 14 is pure speckle, above 16.2 to 17.5 is rim, and beyond
        // that nothing but background may appear. The band between 14 and 16.2 is left unchecked.
        // Background is let through in the inner zones because the gaps run there.
        ForEachAround(Product(), c, 20, [&](int x, int y, uint32_t v) {
            const double r = Distance(x, y, c);
            if (r <= 14 && v != kBackground) {
                EXPECT_TRUE(v == kLightSpeckle || v == kProductDarkSpeckle) << x << "," << y << ": " << v;
                light += v == kLightSpeckle, dark += v == kProductDarkSpeckle;
            }
            if (r > 16.2 && r <= 17.5 && v != kBackground) {
                EXPECT_LE(v, kLightSpeckle) << x << "," << y << ": rims use the paler yellows";
                rim += v < kLightSpeckle;
            }
            if (r > 17.5) outside += v != kBackground;
        });
        EXPECT_GT(light, 150);
        EXPECT_GT(dark, 150);
        EXPECT_NEAR(double(light) / (light + dark), 0.5, 0.1);
        EXPECT_GT(rim, 40);
        EXPECT_EQ(outside, 0);
    }
}

bool IsBackground(const Dib& d, int x, int y) { return d.At(x, y) == kBackground; }

TEST(ProductPicture, FourStraightGapsCutTheDiscs) {
    const Dib& p = Product();
    // Offsets up to 13 keep the straight-gap probes inside the disc: 13 along and 4 aside is 13.6
    // from the centre. The pixels directly beside a gap, such as columns 61 and 67, are not
    // tested.
    for (int d = -13; d <= 13; ++d) {
        SCOPED_TRACE(testing::Message() << "offset " << d);
        // 1: vertical, columns 62-66, through the upper and lower left discs.
        for (Centre c : {kUpperLeft, kLowerLeft}) {
            for (int x = 62; x <= 66; ++x) EXPECT_TRUE(IsBackground(p, x, c.y + d));
            EXPECT_FALSE(IsBackground(p, 60, c.y + d));
            EXPECT_FALSE(IsBackground(p, 68, c.y + d));
        }
        // 2: horizontal, rows 96-100, through the left and centre discs.
        for (Centre c : {kLeft, kMiddle}) {
            for (int y = 96; y <= 100; ++y) EXPECT_TRUE(IsBackground(p, c.x + d, y));
            EXPECT_FALSE(IsBackground(p, c.x + d, 94));
            EXPECT_FALSE(IsBackground(p, c.x + d, 102));
        }
        // 3 and 4: diagonals through top and upper right, bottom and lower right; beside them (four
        // pixels across and back, while that stays inside the disc) the disc goes on.
        const bool besideInDisc = std::abs(d) <= 9;
        // Offset 9 is the limit for the side checks: (9+4, 9-4) lies 13.9 from the centre, while
        // offset 10 would give 15.2. Past the limit the condition is false and the check passes.
        for (Centre c : {kTop, kUpperRight}) {
            EXPECT_TRUE(IsBackground(p, c.x + d, c.y + d));
            EXPECT_FALSE(besideInDisc && IsBackground(p, c.x + d + 4, c.y + d - 4));
            EXPECT_FALSE(besideInDisc && IsBackground(p, c.x + d - 4, c.y + d + 4));
        }
        for (Centre c : {kBottom, kLowerRight}) {
            EXPECT_TRUE(IsBackground(p, c.x + d, c.y - d));
            EXPECT_FALSE(besideInDisc && IsBackground(p, c.x + d + 4, c.y - d + 4));
            EXPECT_FALSE(besideInDisc && IsBackground(p, c.x + d - 4, c.y - d - 4));
        }
    }
}

TEST(ProductPicture, TheRightDiscsThreeGapsEnterFromTheLeftAndEndAtItsCentre) {
    const Dib& p = Product();
    const Centre c = kRight;
    for (int d = 0; d <= 13; ++d) {
        EXPECT_TRUE(IsBackground(p, c.x - d, c.y)) << d;      // level
        EXPECT_TRUE(IsBackground(p, c.x - d, c.y - d)) << d;  // from above
        EXPECT_TRUE(IsBackground(p, c.x - d, c.y + d)) << d;  // from below
    }
    // Right of the centre the disc must be whole. Offsets start at 4 to clear the gaps' own width,
    // and halving d horizontally keeps the steep probes inside: at 14 the probe is (7,14), 15.7
    // from the centre.
    for (int d = 4; d <= 14; ++d) {
        EXPECT_FALSE(IsBackground(p, c.x + d, c.y)) << d;
        EXPECT_FALSE(IsBackground(p, c.x + d / 2, c.y - d)) << d;
        EXPECT_FALSE(IsBackground(p, c.x + d / 2, c.y + d)) << d;
    }
}

TEST(PressedPicture, VerticalAndHorizontalLinesHaveTheirSpans) {
    const Dib& p = PressedPicture();
    // Comparing two conditions checks both ways: beige in rows 5 to 220, and none in rows 0 to 4
    // and 221 to 225.
    for (int y = 0; y < 226; ++y)
        for (int x = 61; x <= 65; ++x) EXPECT_EQ(p.At(x, y) == kBeige, y >= 5 && y <= 220) << x << "," << y;
    for (int y = 5; y <= 220; ++y) {
        if (y < 110 || y > 114) {  // beside it, but for the horizontal
            EXPECT_NE(p.At(60, y), kBeige) << y;
        }
    }
    for (int x = 0; x <= 168; ++x)
        for (int y = 110; y <= 114; ++y) EXPECT_EQ(p.At(x, y), kBeige) << x << "," << y;
    // Stops at column 150, where the diagonals are still at rows 92 and 133; nearer the right disc
    // they close in on the rows beside the horizontal line.
    for (int x = 0; x <= 150; ++x) {
        if (x >= 59 && x <= 67) continue;  // where the vertical line crosses
        EXPECT_NE(p.At(x, 109), kBeige) << x;
        EXPECT_NE(p.At(x, 115), kBeige) << x;
    }
}

TEST(PressedPicture, DiagonalsRunFromTheVerticalsEndsToTheRightDiscsCentre) {
    const Dib& p = PressedPicture();
    auto beigeRun = [&](int x, int from, int to) {  // rows of beige in column x within [from, to]
        int n = 0;
        for (int y = from; y <= to; ++y) n += p.At(x, y) == kBeige;
        return n;
    };
    for (int x = 70; x <= 160; ++x) {
        SCOPED_TRACE(testing::Message() << "column " << x);
        const int down = 5 + (x - 63);  // line 3 falls one row per column ...
        const int up = 220 - (x - 63);  // ... line 4 rises one
        EXPECT_EQ(p.At(x, down), kBeige);
        EXPECT_EQ(p.At(x, up), kBeige);
        EXPECT_GE(beigeRun(x, down - 6, down + 6), 6);  // 5 thick across a 45-degree line
        EXPECT_LE(beigeRun(x, down - 6, down + 6), 8);
        if (x < 150) {
            EXPECT_LE(beigeRun(x, up - 6, up + 6), 8);
        }
    }
    EXPECT_EQ(p.At(171, 112), kBeige);  // the meeting point
    for (int x = 175; x < 197; ++x)
        for (int y = 0; y < 226; ++y) EXPECT_NE(p.At(x, y), kBeige) << x << "," << y;
}

TEST(PressedPicture, LineEndsCarryAFewNearBackgroundPixels) {
    const Dib& p = PressedPicture();
    int ends = 0;
    for (int y = 0; y < 226; ++y)
        for (int x = 0; x < 197; ++x) {
            if (p.At(x, y) != kNearBackground) continue;
            // Disc rims may use this entry too, so pixels within 17.5 of a centre are not counted
            // as line ends.
            bool onRim = false;
            for (Centre c : kCentres) onRim = onRim || Distance(x, y, Pressed(c)) <= 17.5;
            if (onRim) continue;
            ++ends;
            const bool nearTop = y < 5 && x >= 59 && x <= 68;
            const bool nearBottom = y > 220 && x >= 59 && x <= 68;
            EXPECT_TRUE(nearTop || nearBottom) << x << "," << y;
        }
    EXPECT_GE(ends, 2);
    EXPECT_LE(ends, 12);
}

// The right disc, centred on column 171 with 16 pixels either side, ends at column 187, and the
// lines end at row 220. That leaves row 221 for the near-background pixels at the bottom end.
TEST(PressedPicture, LastRowsAndRightColumnsHoldBackgroundOnly) {
    const Dib& p = PressedPicture();
    for (int y = 0; y < 226; ++y)
        for (int x = 0; x < 197; ++x)
            if (y >= 222 || x >= 188) {
                ASSERT_EQ(p.At(x, y), kBackground) << x << "," << y;
            }
}

}  // namespace
}  // namespace art_test

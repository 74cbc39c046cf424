// MulDiv, the rectangle helpers, regions and the colour rule.
#include <gtest/gtest.h>

#include <climits>

#include "vcl/Graphics.h"
#include "win/Gdi.h"
#include "win/Region.h"

namespace platform_test {
namespace {

struct MulDivCase {
    int a, b, c, expected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsToNearestWithHalvesAwayFromZero) {
    const MulDivCase& k = GetParam();
    EXPECT_EQ(win::MulDiv(k.a, k.b, k.c), k.expected) << k.a << " * " << k.b << " / " << k.c;
}

// The product needs more than 32 bits: 2000000000 * 3 is 6000000000 before the division brings it
// back to 1500000000. Rounding goes by the size of the quotient and the sign is applied to it: 11
// * 120 / 96 = 13.75 gives 14, 13 * 96 / 120 = 10.4 gives 10, and 1 * 3 / -2 = -1.5 gives -2. A
// divisor of 0 gives -1 whatever the other two are, even for 0 * 0.
INSTANTIATE_TEST_SUITE_P(
    Table, MulDivTest,
    ::testing::Values(MulDivCase{1, 3, 2, 2}, MulDivCase{-1, 3, 2, -2}, MulDivCase{1, -3, 2, -2},
                      MulDivCase{1, 3, -2, -2}, MulDivCase{-1, -3, -2, -2}, MulDivCase{-1, -3, 2, 2},
                      MulDivCase{5, 1, 2, 3}, MulDivCase{-5, 1, -2, 3}, MulDivCase{7, 1, 3, 2},
                      MulDivCase{8, 1, 3, 3}, MulDivCase{-7, 1, 3, -2}, MulDivCase{-8, 1, 3, -3},
                      MulDivCase{6, 1, 3, 2}, MulDivCase{-8, 120, 96, -10}, MulDivCase{11, 120, 96, 14},
                      MulDivCase{13, 96, 120, 10}, MulDivCase{2000000000, 3, 4, 1500000000},
                      MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, MulDivCase{INT_MIN, 2, 4, INT_MIN / 2},
                      MulDivCase{0, 5, 7, 0}, MulDivCase{10, 5, 0, -1}, MulDivCase{0, 0, 0, -1},
                      MulDivCase{-10, 5, 0, -1}));

TEST(RectHelpers, PointsOnTheRightAndBottomEdgesAreOutside) {
    const win::TRect r = win::Rect(10, 20, 30, 40);
    struct Case {
        win::TPoint p;
        bool inside;
    };
    // The left and top edges belong to the rectangle and the right and bottom ones do not, so (29,
    // 39) is the last point inside.
    for (Case c : {Case{{10, 20}, true}, Case{{29, 39}, true}, Case{{30, 20}, false}, Case{{10, 40}, false},
                   Case{{9, 25}, false}, Case{{15, 19}, false}}) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(win::PtInRect(r, c.p), c.inside);
    }
    EXPECT_FALSE(win::PtInRect(win::Bounds(5, 5, 0, 0), {5, 5})) << "an empty rectangle holds no point";
}

TEST(RectHelpers, IntersectAndUnion) {
    // Starts out non-empty, so that the failed intersection below can be seen to clear it and not
    // merely leave it alone.
    win::TRect out{1, 1, 2, 2};
    EXPECT_TRUE(win::IntersectRect(out, win::Rect(0, 0, 10, 10), win::Rect(5, 5, 15, 15)));
    EXPECT_EQ(out, win::Rect(5, 5, 10, 10));
    EXPECT_FALSE(win::IntersectRect(out, win::Rect(0, 0, 10, 10), win::Rect(10, 0, 20, 10)))
        << "touching edges";
    EXPECT_EQ(out, win::TRect{});
    win::UnionRect(out, win::Rect(0, 0, 0, 0), win::Rect(3, 4, 5, 6));
    EXPECT_EQ(out, win::Rect(3, 4, 5, 6)) << "an empty operand is ignored, whatever its corner";
    // Both operands count now, and the result is the smallest rectangle around them, including the
    // gap between the two.
    win::UnionRect(out, win::Rect(0, 0, 2, 2), win::Rect(3, 4, 5, 6));
    EXPECT_EQ(out, win::Rect(0, 0, 5, 6));
}

TEST(RegionTest, SubtractingAHoleKeepsTheRestAndNotTheHole) {
    win::Region r(win::Rect(0, 0, 10, 10));
    r.Subtract(win::Rect(3, 3, 6, 6));
    struct Case {
        win::TPoint p;
        bool inside;
    };
    // The hole follows the same edge rule as a rectangle: (5, 5) is its last point, while (6, 5)
    // and (5, 6) still belong to the region.
    for (Case c : {Case{{0, 0}, true}, Case{{3, 3}, false}, Case{{5, 5}, false}, Case{{6, 5}, true},
                   Case{{5, 6}, true}, Case{{9, 9}, true}, Case{{10, 5}, false}}) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(r.Contains(c.p), c.inside);
    }
    EXPECT_EQ(r.Bounds(), win::Rect(0, 0, 10, 10));
    // Adds up the pieces the region is stored as. Overlapping pieces would count some points twice
    // and give more than 91.
    int area = 0;
    for (const win::TRect& t : r.Rects()) area += t.Width() * t.Height();
    EXPECT_EQ(area, 100 - 9) << "the pieces are disjoint";
}

TEST(ColorToRGBTest, SystemColoursAreLookedUpAndOthersPassUnchanged) {
    struct Case {
        vcl::TColor color;
        win::COLORREF expected;
    };
    // System colours are compared with what the system reports for them. The last two values have
    // a non-zero top byte and must come back with it, not stripped to their lower three bytes or
    // taken for a system colour's index.
    for (Case c : {Case{vcl::clWindow, win::RGB(255, 255, 255)},
                   Case{vcl::clBtnFace, win::GetSysColor(win::COLOR_BTNFACE)},
                   Case{vcl::clWindowText, win::GetSysColor(win::COLOR_WINDOWTEXT)},
                   Case{vcl::clRed, win::RGB(255, 0, 0)}, Case{0x02FAFFFF, 0x02FAFFFF},
                   Case{0x01000005, 0x01000005}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        EXPECT_EQ(vcl::ColorToRGB(c.color), c.expected);
    }
}

TEST(ColorToRGBTest, APaletteRelativeColourDrawsAsItsRGBPart) {
    // Filled with another colour first, so an unpainted pixel cannot pass for the expected one.
    win::Surface surface(4, 4, 0x123456);
    auto dc = win::CreateSurfaceDC(surface);
    // The conversion leaves the top byte 02 in place, so the brush has to ignore it. The rest
    // reads blue, green, red from the high end: FA, FF, FF, which is RGB(255, 255, 250).
    win::HBRUSH brush = win::CreateSolidBrush(vcl::ColorToRGB(0x02FAFFFF));
    win::FillRect(dc.get(), win::Rect(0, 0, 4, 4), brush);
    win::DeleteObject(brush);
    EXPECT_EQ(surface.At(2, 2), win::PixelFromColorRef(win::RGB(255, 255, 250)));
}

}  // namespace
}  // namespace platform_test

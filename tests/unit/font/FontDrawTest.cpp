// Drawing text: what "Exit" looks like, clipping at every edge of the clip (at every column) and of
// the surface, only ink pixels written, and the default character for bytes the face does not cover.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "FontTestSupport.h"

namespace win {
namespace {

using test::kInk;
using test::kPaper;

const FontStrike& WindowFont() { return MapFont(test::WindowFont()); }

// text drawn in the window font at (x, y) on a fresh surface, clipped to clip.
Surface Drawn(std::string_view text, int x, int y, int width, int height, const TRect& clip) {
    Surface s(width, height, kPaper);
    WindowFont().Draw(s, clip, x, y, text, kInk);
    return s;
}
Surface Drawn(std::string_view text, int x = 10, int y = 2, int width = 60, int height = 30) {
    return Drawn(text, x, y, width, height, Rect(0, 0, width, height));
}

bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

TEST(FontDraw, ExitInTheWindowFont) {
    Surface s(60, 30, kPaper);
    EXPECT_EQ(WindowFont().Draw(s, s.Bounds(), 10, 2, "Exit", kInk), 36);
    // Cap height 13 above the baseline at 2 + 19 (rows 8-20); the dot of the i in rows 7-9.
    EXPECT_EQ(test::InkBounds(s, kPaper), Rect(11, 7, 46, 21));
    EXPECT_EQ(test::CountPixels(s, kInk), 218);
    EXPECT_EQ(test::CountPixels(s, kInk) + test::CountPixels(s, kPaper), 60 * 30);
    for (TPoint ink : {TPoint{11, 8}, TPoint{13, 8}, TPoint{11, 20}, TPoint{19, 20}, TPoint{34, 7}})
        EXPECT_EQ(s.At(ink.X, ink.Y), kInk) << ink.X << "," << ink.Y;
    for (TPoint paper : {TPoint{14, 10}, TPoint{14, 18}, TPoint{34, 10}, TPoint{10, 8}})
        EXPECT_EQ(s.At(paper.X, paper.Y), kPaper) << paper.X << "," << paper.Y;
}

TEST(FontDraw, ClipRectangleCutsAtEveryEdge) {
    const Surface whole = Drawn("Exit");
    const TRect clips[] = {
        Rect(0, 0, 25, 30),  Rect(25, 0, 60, 30),      Rect(0, 0, 60, 12),
        Rect(0, 12, 60, 30), Rect(20, 10, 30, 15),     Rect(30, 10, 30, 20),
        Rect(40, 20, 10, 5), Rect(100, 100, 200, 200), Rect(-100, -100, 1000, 1000),
    };
    for (const TRect& clip : clips) {
        Surface s(60, 30, kPaper);
        EXPECT_EQ(WindowFont().Draw(s, clip, 10, 2, "Exit", kInk), 36);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_EQ(s.At(x, y), Inside(clip, x, y) ? whole.At(x, y) : kPaper)
                    << "clip " << clip.Left << "," << clip.Top << "," << clip.Right << "," << clip.Bottom
                    << " at " << x << "," << y;
    }
}

// Glyph rows are drawn eight columns at a time: a clip edge at any column, inside a byte of a glyph
// row or on its border, cuts exactly there.
TEST(FontDraw, ClipEdgeAtEveryColumn) {
    const Surface whole = Drawn("Exit");
    for (int edge = 0; edge <= 60; ++edge)
        for (const TRect& clip : {Rect(edge, 0, 60, 30), Rect(0, 0, edge, 30)}) {
            Surface s(60, 30, kPaper);
            WindowFont().Draw(s, clip, 10, 2, "Exit", kInk);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x)
                    ASSERT_EQ(s.At(x, y), Inside(clip, x, y) ? whole.At(x, y) : kPaper)
                        << "clip from " << clip.Left << " to " << clip.Right << " at " << x << "," << y;
        }
}

// A small surface sees a window onto the same text drawn on a large one, whichever edges it crosses.
TEST(FontDraw, SurfaceEdgesCut) {
    const Surface large = Drawn("Exit", 40, 30, 200, 100);  // ink in columns 41-75, rows 35-48
    const struct {
        int ox, oy;
    } windows[] = {{50, 30}, {60, 40}, {30, 30}, {55, 30}, {40, 38}, {40, 25}, {50, 38}, {60, 25}};
    const TRect everywhere = Rect(-1000, -1000, 1000, 1000);
    for (const auto& w : windows) {
        const Surface small = Drawn("Exit", 40 - w.ox, 30 - w.oy, 30, 12, everywhere);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(small.At(x, y), large.At(x + w.ox, y + w.oy))
                    << "window at " << w.ox << "," << w.oy << ", pixel " << x << "," << y;
    }
}

TEST(FontDraw, FarOffPositionsDrawNothing) {
    const struct {
        int x, y;
    } positions[] = {{INT_MIN, 2}, {INT_MAX, 2}, {INT_MAX - 10, 2}, {10, INT_MIN}, {10, INT_MAX}, {-36, 2}};
    for (const auto& p : positions) {
        Surface s(60, 30, kPaper);
        EXPECT_EQ(WindowFont().Draw(s, s.Bounds(), p.x, p.y, "Exit", kInk), 36);
        EXPECT_EQ(test::CountPixels(s, kPaper), 60 * 30) << p.x << "," << p.y;
    }
}

TEST(FontDraw, OnlyInkPixelsAreWritten) {
    const Surface plain = Drawn("Exit");
    Surface s(60, 30);
    auto pattern = [](int x, int y) { return Pixel(0x100000 + y * 60 + x); };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) s.Set(x, y, pattern(x, y));
    WindowFont().Draw(s, s.Bounds(), 10, 2, "Exit", kInk);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(s.At(x, y), plain.At(x, y) == kInk ? kInk : pattern(x, y)) << x << "," << y;
}

TEST(FontDraw, UncoveredBytesDrawTheDefaultCharacter) {
    const Surface question = Drawn("?");
    ASSERT_GT(test::CountPixels(question, kInk), 0);
    for (const char* text : {"\x01", "\x7F", "\x80", "\x9F"})
        EXPECT_TRUE(Drawn(text) == question) << int(static_cast<unsigned char>(text[0]));
    // Latin-1 letters are covered: e acute is neither the default character nor a plain e.
    EXPECT_FALSE(Drawn("\xE9") == question);
    EXPECT_FALSE(Drawn("\xE9") == Drawn("e"));
    EXPECT_EQ(test::CountPixels(Drawn(" "), kInk), 0);
}

}  // namespace
}  // namespace win

// The pictures as the launcher window shows them: the banner at (0,0) cut to 625x90, the product
// picture at (13,83) in a 201x202 image and, while the picture is pressed, the pressed picture at (14,69)
// in a 201x224 image over it. Pressing must only draw the lines: every disc stays on its pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/unit/art/art_files.h"

namespace art_test {
namespace {

constexpr int kWindowWidth = 635, kWindowHeight = 298;
const Rgb kWindowColour{255, 255, 250};
const Rgb kBeige{226, 216, 199};
const Rgb kNearBackground{255, 255, 247};

using Screen = std::vector<Rgb>;

struct Placement {
    const char* file;
    int left, top, width, height;  // the image control's bounds
};
constexpr Placement kBanner{"banner.bmp", 0, 0, 625, 90};
constexpr Placement kProduct{"product.bmp", 13, 83, 201, 202};
constexpr Placement kPressed{"pressed.bmp", 14, 69, 201, 224};

Rgb& PixelOf(Screen& s, int x, int y) { return s[static_cast<size_t>(y) * kWindowWidth + x]; }

void Paint(Screen& screen, const Placement& p) {
    const Dib d = ReadBmp(p.file).dib;
    for (int y = 0; y < std::min<int>(d.rows, p.height); ++y)
        for (int x = 0; x < std::min<int>(d.width, p.width); ++x)
            if (p.left + x < kWindowWidth && p.top + y < kWindowHeight)
                PixelOf(screen, p.left + x, p.top + y) = d.ColourAt(x, y);
}

Screen Released() {
    Screen s(kWindowWidth * kWindowHeight, kWindowColour);
    Paint(s, kBanner);
    Paint(s, kProduct);
    return s;
}

Screen Pressed() {
    Screen s = Released();
    Paint(s, kPressed);
    return s;
}

bool BesideBeige(Screen& s, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (PixelOf(s, x + dx, y + dy) == kBeige) return true;
    return false;
}

TEST(Window, PressingChangesOnlyTheLinesAndAFewRimPixels) {
    Screen released = Released(), pressed = Pressed();
    int lines = 0, lineEnds = 0, rims = 0;
    for (int y = 1; y < kWindowHeight - 1; ++y)
        for (int x = 1; x < kWindowWidth - 1; ++x) {
            const Rgb before = PixelOf(released, x, y), after = PixelOf(pressed, x, y);
            if (before == after) continue;
            if (after == kBeige) {
                ++lines;
            } else if (after == kNearBackground && before == kWindowColour) {
                ++lineEnds;
            } else {
                EXPECT_TRUE(BesideBeige(pressed, x, y)) << "disc pixel moved at " << x << "," << y;
                ++rims;
            }
        }
    EXPECT_GT(lines, 2500);
    EXPECT_LE(lineEnds, 12);
    EXPECT_LE(rims, 40);
}

TEST(Window, EveryBeigePixelIsNewWhenPressed) {
    // The product picture leaves gaps exactly where the pressed picture draws its lines.
    Screen released = Released(), pressed = Pressed();
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            if (PixelOf(pressed, x, y) == kBeige) {
                ASSERT_EQ(PixelOf(released, x, y), kWindowColour) << x << "," << y;
            }
}

TEST(Window, DiscsSitOnTheirWindowPoints) {
    struct Point {
        int x, y;
    };
    const Point kPoints[] = {{113, 109}, {77, 145}, {149, 145}, {40, 181}, {113, 181},
                             {185, 181}, {77, 217}, {149, 217}, {113, 254}};
    Screen pressed = Pressed();
    for (const Screen& screen : {Released(), pressed}) {
        for (Point c : kPoints) {
            SCOPED_TRACE(testing::Message() << "window point " << c.x << "," << c.y);
            // The disc with its gaps filled, which is where the pressed picture draws its lines.
            double sx = 0, sy = 0;
            int n = 0;
            for (int y = c.y - 16; y <= c.y + 16; ++y)
                for (int x = c.x - 16; x <= c.x + 16; ++x) {
                    if (std::hypot(x - c.x, y - c.y) > 16) continue;
                    const bool disc = screen[static_cast<size_t>(y) * kWindowWidth + x] != kWindowColour ||
                                      PixelOf(pressed, x, y) == kBeige;
                    EXPECT_TRUE(disc) << x << "," << y;
                    sx += x, sy += y, ++n;
                }
            EXPECT_NEAR(sx / n, c.x, 0.01);
            EXPECT_NEAR(sy / n, c.y, 0.01);
        }
    }
}

TEST(Window, PictureEdgesCannotBeSeen) {
    // Outside the artwork every pixel is the window colour, with or without the pressed picture.
    Screen pressed = Pressed();
    for (int y = 90; y < kWindowHeight; ++y) {                   // below the banner
        EXPECT_EQ(PixelOf(pressed, 13, y), kWindowColour) << y;  // left of the pressed picture
        for (int x = 202; x < 215; ++x) EXPECT_EQ(PixelOf(pressed, x, y), kWindowColour) << x << "," << y;
    }
    for (int x = 0; x < kWindowWidth; ++x)
        for (int y = 291; y < kWindowHeight; ++y)
            EXPECT_EQ(PixelOf(pressed, x, y), kWindowColour) << x << "," << y;
    for (int y = 0; y < 90; ++y)
        for (int x = 615; x < kWindowWidth; ++x)
            EXPECT_EQ(PixelOf(pressed, x, y), kWindowColour) << x << "," << y;
}

}  // namespace
}  // namespace art_test

// The compiled strikes measure as the launcher's layout needs: the window font's text height and
// the captions' widths, the cell heights at every size, and the default character.
#include <gtest/gtest.h>

#include "FontTestSupport.h"

namespace win {
namespace {

TEST(FontMetrics, WindowFontHasTextHeight24) {
    const FontStrike& font = MapFont(test::WindowFont());
    const TEXTMETRIC& tm = font.Metrics();
    EXPECT_EQ(tm.tmHeight, 24);
    EXPECT_EQ(tm.tmAscent, 19);
    EXPECT_EQ(tm.tmDescent, 5);
    EXPECT_EQ(tm.tmInternalLeading, 5);
    EXPECT_EQ(font.EmHeight(), 19);
    EXPECT_TRUE(font.Bold());
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST(FontMetrics, CaptionWidthsInTheWindowFont) {
    const struct {
        const char* caption;
        int width;
    } cases[] = {
        {"Install Stratalon 5.0: Client and Server", 353},
        {"Install Stratalon 5.0: Client Only", 296},
        {"Install Ferrolinker 1.1", 199},
        {"Install Adobe Acrobat Reader 3.0", 305},
        {"Exit", 36},
    };
    const FontStrike& font = MapFont(test::WindowFont());
    for (const auto& c : cases) EXPECT_EQ(font.TextWidth(c.caption), c.width) << c.caption;
}

// The cell heights decide how the layout scales at other resolutions.
TEST(FontMetrics, CellHeightAtEveryEm) {
    const struct {
        int em, height;
        bool regularToo;  // the regular face carries 11 and 19, the bold one all of them
    } cases[] = {{11, 14, true},  {14, 18, false}, {17, 22, false}, {19, 24, true},
                 {21, 27, false}, {22, 28, false}, {24, 31, false}, {29, 38, false},
                 {33, 43, false}, {38, 49, false}, {48, 62, false}, {57, 74, false}};
    for (LONG weight : {FW_NORMAL, FW_BOLD})
        for (const auto& c : cases) {
            if (weight == FW_NORMAL && !c.regularToo) continue;
            LOGFONT f;
            f.lfHeight = -c.em;
            f.lfWeight = weight;
            const FontStrike& strike = MapFont(f);
            const TEXTMETRIC& tm = strike.Metrics();
            EXPECT_EQ(strike.EmHeight(), c.em) << "em " << c.em << " weight " << weight;
            EXPECT_EQ(tm.tmHeight, c.height) << "em " << c.em << " weight " << weight;
            EXPECT_EQ(tm.tmInternalLeading, c.height - c.em) << "em " << c.em;
        }
}

TEST(FontMetrics, TextWidthSumsAdvances) {
    const FontStrike& font = MapFont(test::WindowFont());
    EXPECT_EQ(font.TextWidth(""), 0);
    EXPECT_EQ(font.TextWidth("Exit"),
              font.Advance('E') + font.Advance('x') + font.Advance('i') + font.Advance('t'));
    EXPECT_EQ(font.Metrics().tmMaxCharWidth, 22);
}

TEST(FontMetrics, UncoveredBytesTakeTheDefaultCharacter) {
    const FontStrike& font = MapFont(test::WindowFont());
    EXPECT_EQ(font.Metrics().tmDefaultChar, '?');
    for (int ch : {0x00, 0x09, 0x1F, 0x7F, 0x80, 0x9F})
        EXPECT_EQ(font.Advance(static_cast<unsigned char>(ch)), font.Advance('?')) << "byte " << ch;
    EXPECT_NE(font.Advance(' '), font.Advance('?'));  // the space is covered, and narrower
}

}  // namespace
}  // namespace win

// The font mapper: which strike a logical font gets, by weight, by em or cell height, on ties, for
// height 0 and for any face name.
#include <gtest/gtest.h>

#include <climits>

#include "FontTestSupport.h"

namespace win {
namespace {

// A negative height asks for an em height, a positive one for a cell height and 0 for the default
// size.
LOGFONT Font(LONG height, LONG weight, const char* face = "MS Sans Serif") {
    LOGFONT f;
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfFaceName = face;
    return f;
}

// Weight chooses the face before sizes are compared: -38 at normal weight gives em 19, though bold
// has an exact 38. Ties go to the smaller strike: -18 is one away from both 17 and 19 and gets 17.
TEST(FontMapper, PicksTheNearestStrike) {
    // Strikes: regular em 11 19, cell heights 14 24; bold em 11 14 17 19 21 22 24 29 33 38 48 57, cells
    // 14 18 22 24 27 28 31 38 43 49 62 74 (the window font at 72 to 288 dpi).
    const struct {
        // em is the expected em height even where height asks for a cell: 23 is one away from
        // cells 22 and 24, the tie goes to 22, and that strike's em is 17. INT_MIN is among the
        // cases because it has no positive counterpart, so negating it as an int would overflow.
        LONG height, weight;
        int em;
        bool bold;
        const char* why;
    } cases[] = {
        {-19, FW_BOLD, 19, true, "the window font"},
        {-19, FW_NORMAL, 19, false, "regular"},
        {-24, FW_BOLD, 24, true, "the window font at 120 dpi"},
        {-20, FW_BOLD, 19, true, "nearest em below"},
        {-21, FW_BOLD, 21, true, "the window font at 108 dpi"},
        {-38, FW_BOLD, 38, true, "the window font at 192 dpi"},
        {-26, FW_BOLD, 24, true, "nearest em below, between 24 and 29"},
        {-28, FW_BOLD, 29, true, "nearest em above"},
        {-38, FW_NORMAL, 19, false, "regular above its largest"},
        {-18, FW_BOLD, 17, true, "tie between em 17 and 19"},
        {-23, FW_BOLD, 22, true, "tie between em 22 and 24"},
        {-15, FW_NORMAL, 11, false, "tie between regular em 11 and 19"},
        {-1, FW_BOLD, 11, true, "below the smallest"},
        {-100, FW_BOLD, 57, true, "above the largest"},
        {INT_MIN, FW_BOLD, 57, true, "most negative height"},
        {24, FW_BOLD, 19, true, "cell height 24"},
        {23, FW_BOLD, 17, true, "tie between cells 22 and 24"},
        {26, FW_NORMAL, 19, false, "nearest regular cell 24"},
        {30, FW_BOLD, 24, true, "nearest cell above"},
        {26, FW_BOLD, 21, true, "nearest cell 27 of the bold face"},
        {1, FW_BOLD, 11, true, "smallest cell"},
        {INT_MAX, FW_NORMAL, 19, false, "largest height"},
        {0, FW_BOLD, 11, true, "default size, bold"},
        {0, FW_NORMAL, 11, false, "default size, regular"},
        {-19, 599, 19, false, "just below bold"},
        {-19, 600, 19, true, "bold from 600"},
        {-19, 0, 19, false, "weight 0"},
    };
    for (const auto& c : cases) {
        const FontStrike& s = MapFont(Font(c.height, c.weight));
        EXPECT_EQ(s.EmHeight(), c.em) << c.why;
        EXPECT_EQ(s.Bold(), c.bold) << c.why;
    }
}

TEST(FontMapper, EveryFaceNameMapsToTheOneFamily) {
    // Keeps the address, so that the loop demands the very same strike object for the listed
    // names, the empty one included, and not just one with equal metrics.
    const FontStrike* expected = &MapFont(Font(-19, FW_BOLD));
    for (const char* face : {"", "MS Sans Serif", "ms sans serif", "Arial", "Courier New", "No Such Face"})
        EXPECT_EQ(&MapFont(Font(-19, FW_BOLD, face)), expected) << face;
}

}  // namespace
}  // namespace win

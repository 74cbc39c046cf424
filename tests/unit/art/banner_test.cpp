// The banner's pixels: the wordmark's letters and rows, the fading bar and its ragged end, and the
// empty areas around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/unit/art/art_files.h"

namespace art_test {
namespace {

// These are palette indexes, not colours. The bar counts down from kGreen to kPalest, so a lower
// index is a paler step, and index 1 is left to the background.
constexpr uint32_t kBackground = 1, kGreen = 15, kPalest = 2;
// All three are inclusive: the bar fills the eight rows 58 to 65.
constexpr int kBarTop = 58, kBarBottom = 65, kBarLeft = 19;

class Banner : public testing::Test {
protected:
    // The file is read once for the whole suite and the tests share the result, so none of them
    // may change it.
    static void SetUpTestSuite() { banner_ = new Dib(ReadBmp("banner.bmp").dib); }
    static void TearDownTestSuite() { delete banner_; }
    static uint32_t At(int x, int y) { return banner_->At(x, y); }
    static Dib* banner_;
};
Dib* Banner::banner_ = nullptr;

struct Span {
    int first, last;
};

// Runs of columns holding wordmark ink (rows above the bar), separated by empty columns.
std::vector<Span> LetterSpans(const Dib& d) {
    std::vector<Span> spans;
    for (int x = 0; x < static_cast<int>(d.width); ++x) {
        bool ink = false;
        for (int y = 0; y < kBarTop; ++y) ink = ink || d.At(x, y) == kGreen;
        if (!ink) continue;
        // A column next to the last span extends it, any other starts a new one: ink in columns
        // 20, 21 and 23 gives {20, 21} and {23, 23}. Letters count separately only if an empty
        // column parts them.
        if (!spans.empty() && spans.back().last == x - 1)
            spans.back().last = x;
        else
            spans.push_back({x, x});
    }
    return spans;
}

Span InkRows(const Dib& d, Span columns) {
    // The start values lie outside the image, so the first ink pixel replaces both. Columns
    // without ink return {1000, -1}, which fails the row checks of the caller.
    Span rows{1000, -1};
    for (int y = 0; y < kBarTop; ++y)
        for (int x = columns.first; x <= columns.last; ++x)
            if (d.At(x, y) == kGreen) rows = {std::min(rows.first, y), std::max(rows.last, y)};
    return rows;
}

TEST_F(Banner, WordmarkIsSolidGreenWithoutAntiAliasing) {
    for (int y = 0; y < kBarTop; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_TRUE(At(x, y) == kBackground || At(x, y) == kGreen) << x << "," << y;
}

TEST_F(Banner, WordmarkRunsFromColumn20To213) {
    const std::vector<Span> letters = LetterSpans(*banner_);
    ASSERT_FALSE(letters.empty());
    EXPECT_EQ(letters.front().first, 20);
    EXPECT_EQ(letters.back().last, 213);
}

TEST_F(Banner, LettersSitOnTheBaselineWithCapitalsOf31RowsAndXHeightOf20) {
    // S and the l stand 31 rows (20-50); round bottoms (S, a, o) dip to row 51; flat ones end on 50.
    struct Letter {
        char name;
        int top, bottom;  // top -1: an ascender between x-height and capital height (the t)
    };
    const Letter kLetters[] = {{'S', 20, 51}, {'t', -1, 51}, {'r', 31, 50}, {'a', 31, 51}, {'t', -1, 51},
                               {'a', 31, 51}, {'l', 20, 50}, {'o', 31, 51}, {'n', 31, 50}};
    const std::vector<Span> spans = LetterSpans(*banner_);
    // Has to stop the test on a mismatch, since the loop indexes kLetters by span.
    ASSERT_EQ(spans.size(), std::size(kLetters));
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span rows = InkRows(*banner_, spans[i]);
        SCOPED_TRACE(testing::Message() << "letter " << i << " '" << kLetters[i].name << "'");
        // The top of a t may be in any row from 21 to 30.
        if (kLetters[i].top < 0) {
            EXPECT_GT(rows.first, 20);
            EXPECT_LT(rows.first, 31);
        } else {
            EXPECT_EQ(rows.first, kLetters[i].top);
        }
        EXPECT_EQ(rows.last, kLetters[i].bottom);
    }
}

TEST_F(Banner, BarRowsStartAtColumn19AndEndRaggedBetween603And614) {
    for (int y = kBarTop; y <= kBarBottom; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        int last = -1;
        // Ends as the rightmost drawn column; holes further left do not affect it.
        for (int x = 0; x < 640; ++x)
            if (At(x, y) != kBackground) last = x;
        EXPECT_EQ(At(kBarLeft - 1, y), kBackground);
        EXPECT_EQ(At(kBarLeft, y), kGreen);
        EXPECT_GE(last, 603);
        EXPECT_LE(last, 614);
        int holes = 0;
        for (int x = kBarLeft; x <= last; ++x) {
            holes += At(x, y) == kBackground;
            // Holes are allowed only in the ten columns before the last one. A row ending at 610
            // has to be unbroken from 19 to 599 and may have gaps from 600 to 609.
            if (x < last - 10) {
                EXPECT_NE(At(x, y), kBackground) << "hole at column " << x;
            }
        }
        // At least one hole is required too, so a cleanly cut end fails.
        EXPECT_GE(holes, 1);
        EXPECT_LE(holes, 4);
    }
}

TEST_F(Banner, BarFadesOneStepAtATimeFromGreenToPalest) {
    // Dithering may show the next step early, never an earlier step late or a skipped one.
    for (int y = kBarTop; y <= kBarBottom; ++y) {
        // The palest entry met so far in this row; it only goes down.
        uint32_t lowest = kGreen;
        for (int x = kBarLeft; x < 640; ++x) {
            const uint32_t e = At(x, y);
            if (e == kBackground) continue;
            // With lowest at 14, the next pixel may be 15, 14 or 13. A 12 would skip a step and
            // fails here. Adding 1 to e, rather than taking 1 from lowest, keeps the unsigned
            // values from wrapping below zero.
            ASSERT_GE(e + 1, lowest) << x << "," << y;
            ASSERT_LE(e, lowest + 1) << x << "," << y;
            lowest = std::min(lowest, e);
        }
        EXPECT_EQ(lowest, kPalest);
    }
}

TEST_F(Banner, StepsAreAbout42ColumnsWideAndDitherOverAbout20AtEachSeam) {
    struct Extent {
        int first = 1000, last = -1;
        double sum = 0;
        int count = 0;
    };
    // Slots are addressed by palette index, so 0 to kGreen needs sixteen.
    std::vector<Extent> steps(16);
    for (int y = kBarTop; y <= kBarBottom; ++y)
        for (int x = kBarLeft; x < 640; ++x) {
            Extent& e = steps[At(x, y)];
            // Merges all eight bar rows, so an extent runs from the earliest to the latest column
            // an entry reaches in any row.
            e = {std::min(e.first, x), std::max(e.last, x), e.sum + x, e.count + 1};
        }
    for (uint32_t entry = kGreen; entry > kPalest; --entry) {
        SCOPED_TRACE(testing::Message() << "seam between entries " << entry << " and " << entry - 1);
        const Extent& a = steps[entry];
        const Extent& b = steps[entry - 1];
        // The columns in which both entries occur: if the greener one last appears at 70 and the
        // paler one first at 51, they overlap by 20.
        const int overlap = a.last - b.first + 1;
        EXPECT_GE(overlap, 12);
        EXPECT_LE(overlap, 24);
        // The distance between mean columns stands for the step width, as dithering leaves no
        // sharp edges to measure. The first and last entries are left out because the bar's ends
        // shape them, which leaves the pairs from 14 and 13 down to 4 and 3.
        if (entry < kGreen && entry - 1 > kPalest) {
            const double spacing = b.sum / b.count - a.sum / a.count;
            EXPECT_GE(spacing, 38);
            EXPECT_LE(spacing, 50);
        }
    }
}

TEST_F(Banner, NothingElseIsDrawnButOnePalePixelUnderTheFadedEnd) {
    EXPECT_EQ(At(579, 66), kPalest);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 640; ++x) {
            // The two boxes are the extents the tests above establish. Pixels inside them are
            // skipped here, so those tests have to cover them.
            const bool wordmark = y >= 20 && y <= 51 && x >= 20 && x <= 213;
            const bool bar = y >= kBarTop && y <= kBarBottom && x >= kBarLeft && x <= 614;
            if (wordmark || bar || (x == 579 && y == 66)) continue;
            ASSERT_EQ(At(x, y), kBackground) << x << "," << y;
        }
}

}  // namespace
}  // namespace art_test

// Paints the two arrowhead glyphs row run by row run; see glyphs.h.
#include "tools/artgen/glyphs.h"

#include <algorithm>
#include <array>

namespace artgen {
namespace {

constexpr int kCell = 20;

struct Run {
    int first, last;
};
using Outline = std::array<Run, 15>;  // rows 0-14; rows 15-19 stay empty

constexpr Outline kFlatOutline{{{0, 2},
                                {0, 4},
                                {0, 6},
                                {1, 9},
                                {1, 12},
                                {1, 15},
                                {2, 17},
                                {2, 19},
                                {2, 19},
                                {2, 17},
                                {1, 14},
                                {1, 11},
                                {1, 8},
                                {0, 5},
                                {0, 2}}};
constexpr Outline kLitOutline{{{0, 1},
                               {0, 4},
                               {0, 6},
                               {1, 9},
                               {1, 12},
                               {1, 15},
                               {2, 18},
                               {2, 19},
                               {2, 19},
                               {2, 17},
                               {1, 14},
                               {1, 11},
                               {0, 8},
                               {0, 6},
                               {0, 3}}};

constexpr Rgb kFlatGreen{214, 239, 214};

// The lit wedge: bright upper half, a darker ridge at rows 7-8, dark lower half.
constexpr Rgb kBright1{49, 173, 49}, kBright2{33, 165, 33};
constexpr Rgb kRidge{24, 132, 24}, kRidgeDark{8, 123, 8};
constexpr Rgb kDark1{0, 115, 0}, kDark2{0, 107, 0};
// Its edges, lightest at the tips of the rows.
constexpr Rgb kPalest{239, 247, 239}, kPale{214, 239, 214};
constexpr Rgb kUpperEdge1{173, 214, 173}, kUpperEdge2{148, 206, 148}, kUpperEdge3{74, 181, 74};
constexpr Rgb kLowerEdge1{123, 181, 123}, kLowerEdge2{90, 156, 90}, kLowerEdge3{49, 140, 49};

constexpr int kRidgeRow = 7, kLowerHalf = 9;

Rgb LitBody(int x, int y) {
    const bool odd = ((x + y) & 1) != 0;
    if (y < kRidgeRow) return odd ? kBright2 : kBright1;
    if (y == kRidgeRow) return kRidge;
    if (y < kLowerHalf) return odd ? kRidgeDark : kRidge;
    return odd ? kDark2 : kDark1;
}

// Colour of the pixel `fromTip` places before the row's last pixel: a ramp from the palest green at the
// tip into the body, shorter on short rows so that they keep some body colour.
Rgb LitTip(int fromTip, Run run, bool upper, Rgb body) {
    static constexpr std::array<Rgb, 3> kUpper{kPalest, kUpperEdge1, kUpperEdge3};
    static constexpr std::array<Rgb, 3> kLower{kPale, kLowerEdge1, kLowerEdge2};
    const auto& ramp = upper ? kUpper : kLower;
    const int rampLength = std::min(static_cast<int>(ramp.size()), (run.last - run.first + 1) / 3);
    return fromTip < rampLength ? ramp[fromTip] : body;
}

Rgb LitColour(int x, int y, Run run) {
    const bool upper = y <= 8;  // rows 7 and 8 end at the arrowhead's point: lightest there too
    if (y == 0 || y == 14) return x == run.last ? kPalest : kUpperEdge2;    // the two back corners
    if (x == run.first) return y < kLowerHalf ? kUpperEdge2 : kLowerEdge3;  // the back edge
    return LitTip(run.last - x, run, upper, LitBody(x, y));
}

void PaintCell(GlyphStrip& strip, int cellLeft, const Outline& outline, auto colourAt) {
    for (int y = 0; y < static_cast<int>(outline.size()); ++y) {
        const Run run = outline[y];
        for (int x = run.first; x <= run.last; ++x) {
            strip.colours.At(cellLeft + x, y) = colourAt(x, y, run);
            strip.transparent.At(cellLeft + x, y) = false;
        }
    }
}

}  // namespace

GlyphStrip PaintGlyphs() {
    GlyphStrip strip{RgbImage(2 * kCell, kCell, Rgb{0, 0, 0}), Grid<bool>(2 * kCell, kCell, true)};
    PaintCell(strip, 0, kFlatOutline, [](int, int, Run) { return kFlatGreen; });
    PaintCell(strip, kCell, kLitOutline, LitColour);
    return strip;
}

}  // namespace artgen

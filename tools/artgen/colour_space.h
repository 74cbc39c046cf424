// Colours as people see them: sRGB to CIELAB (D65) and back, the CIEDE2000 colour difference, and the
// rule that moves the stock artwork's greens to another text colour.
#pragma once

#include "tools/artgen/raster.h"

namespace artgen {

struct Lab {
    double L = 0, a = 0, b = 0;
};

Lab ToLab(Rgb colour);
Rgb ToRgb(const Lab& colour);  // the nearest sRGB colour, channels clamped to 0-255

// CIEDE2000 (kL = kC = kH = 1). About 2.3 is the smallest difference most people notice.
double DeltaE2000(const Lab& x, const Lab& y);
inline double DeltaE2000(Rgb x, Rgb y) { return DeltaE2000(ToLab(x), ToLab(y)); }

// The text colour the stock glyphs and wordmark are drawn for.
inline constexpr Rgb kStockTextColour{0, 112, 0};

// A colour of the stock glyphs or banner moved to another text colour, in Oklab's LCh: its lightness keeps
// its place between black, the text colour and white, its chroma its ratio to the text colour's and its
// hue its angle from it. For the stock text colour every colour stays exactly as it is.
Rgb Recolour(Rgb stock, Rgb text);

}  // namespace artgen

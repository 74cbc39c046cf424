// The two 20x20 arrowhead glyphs every menu entry draws beside its caption: image 0 flat pale green
// (pointer away), image 1 shaded like a lit wedge (pointer over the entry). They are stored side by side
// in one 40x20 strip with a mask in which a set bit means "masked out".
#pragma once

#include "tools/artgen/raster.h"

namespace artgen {

struct GlyphStrip {
    RgbImage colours;        // masked-out pixels are black
    Grid<bool> transparent;  // true where the glyph is masked out
};

GlyphStrip PaintGlyphs();

}  // namespace artgen

// The application icon: a personal computer with an opened software carton in front of it, 32x32 in the
// standard 16 colours, everything around it transparent.
#pragma once

#include "tools/artgen/raster.h"

namespace artgen {

struct IconImage {
    IndexedImage colours;    // indices into the standard 16-colour table; 0 (black) where transparent
    Grid<bool> transparent;  // the AND mask: true where nothing is drawn
};

IconImage PaintIcon();

}  // namespace artgen

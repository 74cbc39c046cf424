// The product picture (the nine-dot puzzle: nine discs cut by the gaps of its four-line answer) and the
// pressed picture that replaces it while a mouse button is held on it (the same discs with the four
// lines drawn whole). Both are painted from one geometry so that, placed as the launcher window places
// them, their discs fall on the same window pixels.
#pragma once

#include "tools/artgen/raster.h"

namespace artgen {

PalettePicture PaintProductPicture();  // 200x200
PalettePicture PaintPressedPicture();  // 197x226

}  // namespace artgen

// The banner across the top of the launcher window: the product's wordmark over a bar that fades from
// the wordmark's green to near-white.
#pragma once

#include <string>

#include "tools/artgen/raster.h"

namespace artgen {

// The default wordmark face (Debian package fonts-texgyre).
inline constexpr const char* kWordmarkFont =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreschola-bold.otf";

// A 640x90 picture; throws std::runtime_error when the face cannot be loaded or rendered.
PalettePicture PaintBanner(const std::string& fontPath);

}  // namespace artgen

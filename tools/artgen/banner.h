// The banner across the top of the launcher window: the product's wordmark over a bar that fades from
// the wordmark's green to near-white.
#pragma once

#include <string>
#include <string_view>

#include "tools/artgen/raster.h"

namespace artgen {

// The default wordmark face (Debian package fonts-texgyre).
inline constexpr const char* kWordmarkFont =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreschola-bold.otf";

// The stock launcher's wordmark.
inline constexpr const char* kStockWordmark = "Stratalon";

// A 640x90 picture; throws std::runtime_error when the face cannot be loaded or rendered, lacks one of
// the wordmark's characters, or the word does not fit on the banner.
PalettePicture PaintBanner(const std::string& fontPath, std::string_view wordmark = kStockWordmark);

}  // namespace artgen

// The launcher's layout in text form, made from a description: the window with its title and colours,
// the banner, the product picture and its pressed picture, one label and menu entry per installer and
// the Exit entry, and the glyph list. The geometry is the stock launcher's; fewer installer entries
// leave their rows out, and the window ends below the last row or the lowest picture.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/launcherc/Description.h"

namespace launcherc {

// The files the layout names, in the folder the text form is compiled from (as the stock layout
// names the committed artwork in resources/).
inline constexpr const char* kBannerFile = "art/banner.bmp";
inline constexpr const char* kProductFile = "art/product.bmp";
inline constexpr const char* kPressedFile = "art/pressed.bmp";
inline constexpr const char* kGlyphsFile = "art/glyphs.bmp";
inline constexpr const char* kGlyphsMaskFile = "art/glyphs-mask.bmp";

struct PictureSizes {
    Size banner, product;
    std::optional<Size> pressed;
};

// The widest caption that fits: its entry (the caption and 40 pixels of glyph and margins) must end
// inside the window.
int CaptionRoom();

// Pictures too large for their places in the window.
void CheckPictureSizes(const Description& description, const PictureSizes& sizes, Diagnostics& diagnostics);

// labelWidths: the stored width of each installer's label, then Exit's.
std::string LayoutText(const Description& description, const PictureSizes& sizes,
                       const std::vector<int>& labelWidths);

}  // namespace launcherc

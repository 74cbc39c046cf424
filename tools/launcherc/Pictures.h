// The pictures of a description, turned into what the launcher embeds. PNG (through libpng) and BMP
// files of any depth are read; the layout's pictures become 8-bit BMPs whose colour table follows the
// artwork's rule (entry 1 the window colour, entries 2-15 the picture's own, 0 and 16-255 unused), and
// the icon a 32x32 16-colour ICO. A picture that already is such a BMP, or an ICO, is kept as it is.
// A file's size is known from its header, before any pixel is decoded, so that a picture too large for
// its place costs nothing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "tools/launcherc/Description.h"

namespace launcherc {

// Why a file cannot be used as a picture.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No picture of the layout is larger: the banner's stored width and the tallest window. A file's
// header is checked against it (and its place) before its pixels are decoded.
inline constexpr Size kLargestPicture{640, 298};

// The largest difference a picture's colours may be changed by to fit the colour table, in CIEDE2000.
inline constexpr double kKeptColourDifference = 2.3;

// A PNG or BMP file as read, with the size its header gives; not yet decoded.
struct PictureSource {
    std::vector<std::uint8_t> bytes;
    Size size;
};

PictureSource OpenPicture(const std::filesystem::path& file);
PictureSource PictureFromBytes(std::vector<std::uint8_t> bytes);

// The largest change a picture's colours went through to fit the colour table.
struct ColourChange {
    Rgb from, to;
    double difference = 0;  // CIEDE2000
};

struct LayoutPicture {
    Size size;
    std::vector<std::uint8_t> bmp;
    ColourChange largestChange;
};

// The picture's colours fewer than 15 are kept exactly; more are reduced to 14, each weighted by the
// pixels that use it.
LayoutPicture MakeLayoutPicture(const PictureSource& source, Rgb window);

// The banner drawn from a word in the stock banner's face, its greens moved to the text colour, on the
// window colour.
LayoutPicture DrawWordmarkBanner(const std::string& word, const std::string& fontPath, Rgb window, Rgb text);

// The menu's two glyphs, their greens moved to the text colour: the 24-bit strip and its mask.
struct GlyphFiles {
    std::vector<std::uint8_t> colours, mask;
};
GlyphFiles DrawGlyphs(Rgb text);

// An ICO file the launcher can load is kept; a 32x32 PNG or BMP becomes one.
std::vector<std::uint8_t> ReadIcon(const std::filesystem::path& file);
std::vector<std::uint8_t> IconFromBytes(std::vector<std::uint8_t> bytes);

}  // namespace launcherc

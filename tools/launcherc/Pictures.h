// The pictures of a description, turned into what the launcher embeds. PNG (through libpng) and BMP
// files of any depth are read; the layout's pictures become 8-bit BMPs whose colour table follows the
// artwork's rule (entry 1 the window colour, entries 2-15 the picture's own, 0 and 16-255 unused), and
// the icon a 32x32 16-colour ICO. A picture that already is such a BMP, or an ICO, is kept as it is.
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

struct LayoutPicture {
    Size size;
    std::vector<std::uint8_t> bmp;
};

LayoutPicture ReadLayoutPicture(const std::filesystem::path& file, Rgb window);

// The banner drawn from a word in the stock banner's face and colours, on the window colour.
LayoutPicture DrawWordmarkBanner(const std::string& word, const std::string& fontPath, Rgb window);

std::vector<std::uint8_t> ReadIcon(const std::filesystem::path& file);

}  // namespace launcherc

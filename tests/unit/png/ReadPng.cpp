// libpng's simplified reading API, with every picture turned into 8-bit RGB.
#include "ReadPng.h"

#include <png.h>

namespace pngtest {

// Decodes in libpng's two steps, the header first so that the buffer can be sized from it, and
// packs each three bytes into one 0x00RRGGBB value; a failure in either step gives nullopt.
std::optional<Picture> ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Set before PNG_IMAGE_SIZE, which counts bytes by the format.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.pixels.reserve(rgb.size() / 3);
    // Bytes 0x12, 0x34, 0x56 become 0x123456.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return picture;
}

}  // namespace pngtest

// The two file-based binary values of the text form: a picture's data from a BMP file, and an image
// list's stream from a strip of square images and its mask strip.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace formc {

// Reasons a file's contents are refused; the parser adds the file and the position in the text.
class FileFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The class name "TBitmap" as a short string, the file's byte count (32 bits), the file itself.
// The file must be a valid BMP.
std::vector<std::uint8_t> BitmapPictureData(std::span<const std::uint8_t> bmpFile);

// An image-list stream holding width / height images of height x height pixels cut from a 24-bit
// colour strip and a 1-bit mask strip of the same size (1 = masked out). Capacity and growth step
// are allocBy; a capacity too small for the images is rounded up to a multiple of allocBy.
std::vector<std::uint8_t> ImageListFromStrips(std::span<const std::uint8_t> colourBmp,
                                              std::span<const std::uint8_t> maskBmp, int allocBy);

}  // namespace formc

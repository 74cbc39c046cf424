// Builds picture data and image-list streams from BMP files for bitmap(...) and imagelist(...).
#include "tools/formc/FileForms.h"

#include <string>

#include "formats/Dib.h"
#include "formats/ImageListStream.h"

namespace formc {
namespace {

// Turns the bytes of BMP files into the binary values that the text form's parser puts in its
// object tree. Both entry points decode their input through LoadDib, which rethrows a decoding
// fault as FileFormError with the input's name in front. For a picture the decoding is only a
// check and the file is embedded unchanged; for an image list the two strips are compared, cut
// into squares and serialised. Nothing is kept between calls.
constexpr std::string_view kPictureClass = "TBitmap";

formats::Dib LoadDib(std::span<const std::uint8_t> file, const char* which) {
    try {
        return formats::ReadDib(file);
    } catch (const formats::DibError& e) {
        throw FileFormError(std::string(which) + ": " + e.what());
    }
}

void CheckStrips(const formats::Dib& colour, const formats::Dib& mask) {
    if (colour.bitCount != 24) throw FileFormError("colour strip must have 24 bits per pixel");
    if (mask.bitCount != 1) throw FileFormError("mask strip must have 1 bit per pixel");
    if (colour.width != mask.width || colour.height != mask.height)
        throw FileFormError("mask strip is " + std::to_string(mask.width) + "x" +
                            std::to_string(mask.height) + ", colour strip " + std::to_string(colour.width) +
                            "x" + std::to_string(colour.height));
    // Images are squares as high as the strip, so a 48x16 strip holds three. CutImage relies on
    // this, and on the equal sizes, to use one index for both strips.
    if (colour.width % colour.height != 0)
        throw FileFormError("strip width " + std::to_string(colour.width) +
                            " is not a multiple of its height " + std::to_string(colour.height));
    if (colour.height > 0xFFFF || colour.width / colour.height > 0xFFFF)
        throw FileFormError("too many or too large images in the strip");
}

// Masked-out pixels are made black: masked drawing combines the colour with what lies beneath.
formats::ImageListImage CutImage(const formats::Dib& colour, const formats::Dib& mask, std::size_t index) {
    const std::size_t size = std::size_t(colour.height), stripWidth = std::size_t(colour.width);
    formats::ImageListImage image;
    for (std::size_t y = 0; y < size; ++y)
        for (std::size_t x = 0; x < size; ++x) {
            // In a 48-pixel-wide strip of 16-pixel images, pixel (3, 1) of image 2 is at 1 * 48 +
            // 2 * 16 + 3 = 83; its colour bytes are 249 to 251.
            const std::size_t at = y * stripWidth + index * size + x;
            const bool maskedOut = mask.pixels[at] != 0;
            image.mask.push_back(maskedOut ? 1 : 0);
            for (std::size_t c = 0; c < 3; ++c)
                image.rgb.push_back(maskedOut ? 0 : colour.pixels[3 * at + c]);
        }
    return image;
}

}  // namespace

std::vector<std::uint8_t> BitmapPictureData(std::span<const std::uint8_t> bmpFile) {
    // The result is dropped on purpose: the call throws if the file is not a readable BMP.
    LoadDib(bmpFile, "bitmap");
    std::vector<std::uint8_t> data;
    data.reserve(1 + kPictureClass.size() + 4 + bmpFile.size());
    data.push_back(std::uint8_t(kPictureClass.size()));
    for (char c : kPictureClass) data.push_back(std::uint8_t(c));
    // The count goes out low byte first: 0x1234 becomes 34 12 00 00.
    for (int shift = 0; shift < 32; shift += 8) data.push_back(std::uint8_t(bmpFile.size() >> shift));
    data.insert(data.end(), bmpFile.begin(), bmpFile.end());
    return data;
}

std::vector<std::uint8_t> ImageListFromStrips(std::span<const std::uint8_t> colourBmp,
                                              std::span<const std::uint8_t> maskBmp, int allocBy) {
    if (allocBy < 1 || allocBy > 0xFFFF)
        throw FileFormError("allocation step " + std::to_string(allocBy) + " is outside 1..65535");
    const formats::Dib colour = LoadDib(colourBmp, "colour strip");
    const formats::Dib mask = LoadDib(maskBmp, "mask strip");
    CheckStrips(colour, mask);
    const std::size_t count = std::size_t(colour.width / colour.height);
    // Rounds up to a whole number of steps: 5 images with a step of 4 give (5 + 3) / 4 * 4 = 8.
    // The result can pass 16 bits even when the count does not, hence the check before the
    // narrowing casts.
    const std::size_t capacity = (count + allocBy - 1) / allocBy * allocBy;
    if (capacity > 0xFFFF)
        throw FileFormError("capacity for " + std::to_string(count) + " images is too large");

    formats::ImageListData list;
    list.capacity = std::uint16_t(capacity);
    list.grow = std::uint16_t(allocBy);
    list.cx = list.cy = std::uint16_t(colour.height);
    for (std::size_t i = 0; i < count; ++i) list.images.push_back(CutImage(colour, mask, i));
    // Translated because the parser catches FileFormError to add the position in the text.
    try {
        return formats::ImageList_Write(list);
    } catch (const formats::ImageListError& e) {
        throw FileFormError(e.what());
    }
}

}  // namespace formc

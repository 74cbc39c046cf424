// The common-controls image-list stream, as ImageList_Write writes it and ImageList_Read reads it:
// a 28-byte header, then the colour bitmap and (with ILC_MASK) the mask bitmap as complete BMP files.
// Both bitmaps hold the images four across, image i in the cell at column i % 4, row i / 4, and are
// as tall as the capacity needs. The colour bitmap is written at 24 bits per pixel, the mask at
// 1 bit per pixel (1 = masked out, 0 = drawn).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace formats {

inline constexpr std::uint16_t ILC_MASK = 0x0001;
inline constexpr std::uint16_t ILC_COLORDDB = 0x00FE;
inline constexpr std::uint32_t CLR_NONE = 0xFFFFFFFF;
inline constexpr std::size_t kImageListHeaderSize = 28;
inline constexpr std::uint16_t kImageListVersion = 0x0101;
inline constexpr int kImageListColumns = 4;

// One image: top-down rows of cx * cy pixels, three bytes R, G, B each; the mask one byte per pixel,
// 1 where the image is masked out (empty when the list has no mask).
struct ImageListImage {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> mask;
    friend bool operator==(const ImageListImage&, const ImageListImage&) = default;
};

// The list as the stream holds it; the image count is images.size().
struct ImageListData {
    std::uint16_t capacity = 4;
    std::uint16_t grow = 4;
    std::uint16_t cx = 16;
    std::uint16_t cy = 16;
    std::uint32_t bkColor = CLR_NONE;
    std::uint16_t flags = ILC_COLORDDB | ILC_MASK;
    std::array<std::int16_t, 4> overlays{-1, -1, -1, -1};
    std::vector<ImageListImage> images;
    friend bool operator==(const ImageListData&, const ImageListData&) = default;
};

class ImageListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ImageListError if the data cannot be written consistently (sizes, count past capacity).
std::vector<std::uint8_t> ImageList_Write(const ImageListData& list);
// Reads a whole stream; trailing bytes are an error too. Throws ImageListError with the reason.
ImageListData ImageList_Read(std::span<const std::uint8_t> stream);
// Reads the header alone, checked as ImageList_Read checks it: the list without its images, and their
// count.
ImageListData ImageList_ReadHeader(std::span<const std::uint8_t> stream, std::size_t& count);

}  // namespace formats

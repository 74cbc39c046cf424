// The image-list stream: ImageList_Read either refuses with ImageListError or gives a list that
// writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Check.h"
#include "formats/ImageListStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats::ImageListData list;
    try {
        list = formats::ImageList_Read(std::span<const std::uint8_t>(data, size));
    } catch (const formats::ImageListError& e) {
        FUZZ_CHECK(*e.what() != '\0', "an image-list error says what went wrong");
        return 0;
    }
    FUZZ_CHECK(list.images.size() <= list.capacity, "no more images than the capacity");
    for (const auto& image : list.images)
        FUZZ_CHECK(image.rgb.size() == std::size_t(list.cx) * list.cy * 3, "each image is cx * cy pixels");
    const auto again = formats::ImageList_Write(list);
    FUZZ_CHECK(formats::ImageList_Read(again) == list, "a read list writes and reads back the same");
    return 0;
}

// BMP files: ReadDib either refuses with DibError or gives a consistent bitmap that writes and reads
// back the same; ReadDibInPlace refuses the same files and shows an 8-bit one's rows as ReadDib does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Check.h"
#include "formats/Dib.h"

namespace {

// The in-place view of the same file: nullopt when it was refused.
std::optional<std::optional<formats::DibView>> InPlace(std::span<const std::uint8_t> file) {
    try {
        return formats::ReadDibInPlace(file);
    } catch (const formats::DibError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto view = InPlace(file);
    formats::Dib dib;
    try {
        dib = formats::ReadDib(file);
    } catch (const formats::DibError& e) {
        FUZZ_CHECK(*e.what() != '\0', "a bitmap error says what went wrong");
        FUZZ_CHECK(!view || !*view, "the in-place reader views nothing the reader refuses");
        return 0;
    }
    FUZZ_CHECK(view.has_value(), "the in-place reader takes what the reader takes");
    FUZZ_CHECK(view->has_value() == (dib.bitCount == 8), "the in-place reader views 8-bit files only");
    if (*view) {
        const formats::DibView& v = **view;
        FUZZ_CHECK(v.width == dib.width && v.height == dib.height && v.palette == dib.palette,
                   "same geometry");
        for (int y = 0; y < v.height; ++y) {
            const std::uint8_t* row = v.top + std::ptrdiff_t(y) * v.rowStep;
            FUZZ_CHECK(std::equal(row, row + v.width, dib.pixels.begin() + std::ptrdiff_t(y) * dib.width),
                       "the in-place rows are the rows read");
        }
    }
    FUZZ_CHECK(dib.width > 0 && dib.height > 0, "a read bitmap has a size");
    FUZZ_CHECK(dib.width <= formats::kMaxDibDimension && dib.height <= formats::kMaxDibDimension,
               "within the limits");
    FUZZ_CHECK(dib.pixels.size() == std::size_t(dib.width) * dib.height * formats::DibPixelSize(dib.bitCount),
               "one entry per pixel");
    if (dib.bitCount != 24)
        for (std::uint8_t index : dib.pixels)
            FUZZ_CHECK(index < dib.palette.size(), "indices within the palette");
    const auto again = formats::WriteDib(dib);
    FUZZ_CHECK(formats::ReadDib(again) == dib, "a read bitmap writes and reads back the same");
    return 0;
}

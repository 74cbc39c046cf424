// BMP files: ReadDib either refuses with DibError or gives a consistent bitmap that writes and reads
// back the same.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Check.h"
#include "win/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    win::Dib dib;
    try {
        dib = win::ReadDib(std::span<const win::BYTE>(data, size));
    } catch (const win::DibError& e) {
        FUZZ_CHECK(*e.what() != '\0', "a bitmap error says what went wrong");
        return 0;
    }
    FUZZ_CHECK(dib.width > 0 && dib.height > 0, "a read bitmap has a size");
    FUZZ_CHECK(dib.width <= win::kMaxDibDimension && dib.height <= win::kMaxDibDimension, "within the limits");
    FUZZ_CHECK(dib.pixels.size() == std::size_t(dib.width) * dib.height * win::DibPixelSize(dib.bitCount),
               "one entry per pixel");
    if (dib.bitCount != 24)
        for (win::BYTE index : dib.pixels) FUZZ_CHECK(index < dib.palette.size(), "indices within the palette");
    const auto again = win::WriteDib(dib);
    FUZZ_CHECK(win::ReadDib(again) == dib, "a read bitmap writes and reads back the same");
    return 0;
}

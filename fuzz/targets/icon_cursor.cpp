// Icon and cursor files: ParseIcon and ParseCursor give an image or nullopt, for any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Check.h"
#include "win/Icons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    (void)win::ParseIcon(bytes);
    (void)win::ParseCursor(bytes);
    return 0;
}

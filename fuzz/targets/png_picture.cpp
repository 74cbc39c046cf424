// PNG files through launcherc's picture path (libpng, the colour table, the BMP encoder): refused with
// a reason, or built into a layout picture the launcher loads; as an icon, one it loads.
#include "LayoutPictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    std::vector<std::uint8_t> bytes(std::begin(kSignature), std::end(kSignature));
    bytes.insert(bytes.end(), data, data + size);  // the input is what follows the signature
    fuzzcheck::CheckLayoutPicture(bytes);
    fuzzcheck::CheckIcon(bytes);
    return 0;
}

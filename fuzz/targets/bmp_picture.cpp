// BMP files of every depth through launcherc's own decoder and the colour table: refused with a
// reason, or built into a layout picture the launcher loads; as an icon, one it loads.
#include "LayoutPictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes{'B', 'M'};
    bytes.insert(bytes.end(), data, data + size);  // the input is what follows the signature
    fuzzcheck::CheckLayoutPicture(bytes);
    fuzzcheck::CheckIcon(bytes);
    return 0;
}

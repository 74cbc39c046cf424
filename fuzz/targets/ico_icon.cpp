// ICO files as a description's icon: refused with a reason, or kept as they are and loaded by the
// launcher's icon reader.
#include "LayoutPictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes{0, 0, 1, 0};
    bytes.insert(bytes.end(), data, data + size);  // the input is what follows the signature
    fuzzcheck::CheckIcon(bytes);
    return 0;
}

// The text form: ParseTextForm either refuses with TextFormError or gives a tree whose canonical text
// parses back to the same tree. File names resolve against the resources folder (regular files only).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Check.h"
#include "tools/formc/TextForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formc::ParseOptions options;
    options.sourceName = "fuzz.txt";
    options.baseDir = SETUP_SOURCE_DIR "/resources";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    formc::ParsedForm parsed;
    try {
        parsed = formc::ParseTextForm(text, options);
    } catch (const formc::TextFormError& e) {
        FUZZ_CHECK(std::string_view(e.what()).starts_with("fuzz.txt:"), "a text error names the place");
        return 0;
    }
    std::string canonical;
    try {
        canonical = formc::WriteTextForm(parsed.root);
    } catch (const formc::TextFormError&) {
        return 0;  // values the text form has no syntax for
    }
    formc::ParsedForm again;
    try {
        again = formc::ParseTextForm(canonical, options);
    } catch (const formc::TextFormError& e) {
        std::fprintf(stderr, "canonical text does not parse: %s\n%s\n", e.what(), canonical.c_str());
        FUZZ_CHECK(false, "canonical text parses");
    }
    FUZZ_CHECK(again.root == parsed.root, "canonical text parses to the same tree");
    FUZZ_CHECK(formc::WriteTextForm(again.root) == canonical, "canonical text is a fixed point");
    return 0;
}

// The binary component stream: read into a fresh launcher window on the headless backend, the way the
// window reads its layout resource. Only vcl::EReadError may come out. A stream the value reader
// accepts must also survive writing and reading back unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "Check.h"
#include "formats/FormStream.h"
#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "vcl/Reader.h"
#include "win/backend/headless/Headless.h"

namespace {

// The platform lives as long as the process: the fuzzer never ends it, and shutting it down among
// the other static objects at exit would run after some of them are gone.
vcl::Platform* g_platform = nullptr;

bool Init() {
    g_platform =
        new vcl::Platform(std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, 96));
    launcher::RegisterLauncherClasses();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Init();
    (void)ready;
    std::span<const std::uint8_t> bytes(data, size);

    try {
        const formats::FormObject tree = formats::ReadFormStream(bytes);
        const std::vector<std::uint8_t> again = formats::WriteFormStream(tree);
        FUZZ_CHECK(formats::ReadFormStream(again) == tree, "a written stream reads back as the same tree");
    } catch (const formats::FormStreamError&) {
    }

    // A scratch window: constructed but not completed, so only the stream fills it.
    auto* form = new launcher::TForm1(nullptr);
    try {
        vcl::ReadRootComponent(*form, bytes);
    } catch (const vcl::EReadError& e) {
        FUZZ_CHECK(!e.Message().empty(), "a read error says what went wrong");
    }
    delete form;
    return 0;
}

// A failure to make an X resource, injected into the program under test through LD_PRELOAD: the calls
// of the function SETUP_FAIL_X that the program makes itself fail as they do when memory or resource
// ids run out. XCreateGC then gives no GC (only for drawables at least SETUP_FAIL_X_WIDTH wide, when
// given: the launcher window's, not a message box's), xcb_generate_id the id -1. The calls libX11
// makes inside are left alone.
#include <dlfcn.h>
#include <link.h>
#include <xcb/xcb.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Range {
    std::uintptr_t begin = UINTPTR_MAX, end = 0;
};

// Where the program's own module is loaded: the first the loader lists.
int FirstModule(dl_phdr_info* info, std::size_t, void* out) {
    auto* range = static_cast<Range*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        range->begin = std::min<std::uintptr_t>(range->begin, info->dlpi_addr + segment.p_vaddr);
        range->end =
            std::max<std::uintptr_t>(range->end, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    return 1;
}

bool FromTheProgram(const void* caller) {
    static const Range program = [] {
        Range range;
        dl_iterate_phdr(FirstModule, &range);
        return range;
    }();
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= program.begin && address < program.end;
}

bool ShouldFail(const char* function, const void* caller) {
    const char* wanted = std::getenv("SETUP_FAIL_X");
    return wanted && std::strcmp(wanted, function) == 0 && FromTheProgram(caller);
}

bool WideEnough(Display* display, Drawable drawable) {
    const char* width = std::getenv("SETUP_FAIL_X_WIDTH");
    if (!width) return true;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    return XGetGeometry(display, drawable, &root, &x, &y, &w, &h, &border, &depth) &&
           w >= std::strtoul(width, nullptr, 10);
}

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" GC XCreateGC(Display* display, Drawable drawable, unsigned long mask, XGCValues* values) {
    static const auto real = Real<GC (*)(Display*, Drawable, unsigned long, XGCValues*)>("XCreateGC");
    if (ShouldFail("XCreateGC", __builtin_return_address(0)) && WideEnough(display, drawable)) return nullptr;
    return real(display, drawable, mask, values);
}

extern "C" uint32_t xcb_generate_id(xcb_connection_t* connection) {
    static const auto real = Real<uint32_t (*)(xcb_connection_t*)>("xcb_generate_id");
    if (ShouldFail("xcb_generate_id", __builtin_return_address(0))) return static_cast<uint32_t>(-1);
    return real(connection);
}

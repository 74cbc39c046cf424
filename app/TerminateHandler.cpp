// The handler std::terminate calls, in place of the C++ runtime's verbose one. The runtime's own
// handler demangles the exception's type name, and its demangler is about 47 KB of the static
// runtime; this one prints the type's mangled name and what() and aborts, as the runtime's would.
// Linked into the release program only, where the runtime is static; nothing should get here anyway,
// as every exception ends in the platform's boxes.
#include <cxxabi.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) {
        std::fputs("terminate called without an active exception\n", stderr);
        std::abort();
    }
    std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "  what():  %s\n", e.what());
    } catch (...) {
    }
    std::abort();
}

}  // namespace __gnu_cxx

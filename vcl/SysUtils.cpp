// Exceptions and the texts that report them.
#include "vcl/SysUtils.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace vcl {

// noinline keeps the caller's return address: the code that raised the exception.
__attribute__((noinline)) Exception::Exception(std::string message)
    : message_(std::move(message)), address_(__builtin_return_address(0)) {}

std::string FormatMessage(const char* pattern, const std::string& arg) {
    std::string out = pattern;
    auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, arg);
    return out;
}

std::string ExceptionBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

namespace {

struct ModuleAddress {
    std::string module;
    std::uintptr_t offset;
};

ModuleAddress Locate(const void* address) {
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        auto slash = path.rfind('/');
        return {slash == std::string::npos ? path : path.substr(slash + 1),
                reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
    }
    return {"setup", reinterpret_cast<std::uintptr_t>(address)};
}

}  // namespace

std::string ApplicationErrorText(const Exception& e) {
    ModuleAddress where = Locate(e.Address());
    char address[32];
    std::snprintf(address, sizeof address, "%08lX", static_cast<unsigned long>(where.offset));
    const std::string& m = e.Message();
    std::string stop = (!m.empty() && m.back() == '.') ? "" : ".";
    return std::string("Exception ") + e.ClassName() + " in module " + where.module + " at " + address + ".\n" +
           m + stop;
}

}  // namespace vcl

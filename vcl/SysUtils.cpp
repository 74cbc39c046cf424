// Exceptions and the texts that report them.
#include "vcl/SysUtils.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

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
    // Unknown: the running program's own file, at no particular place.
    return {program_invocation_short_name, reinterpret_cast<std::uintptr_t>(address)};
}

// The readable C++ name of a type; the mangled one when it cannot be demangled.
std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : type.name();
}

std::string FormatApplicationError(const std::string& className, const void* raisedAt, const std::string& m) {
    ModuleAddress where = Locate(raisedAt);
    char address[32];
    std::snprintf(address, sizeof address, "%08lX", static_cast<unsigned long>(where.offset));
    std::string stop = (!m.empty() && m.back() == '.') ? "" : ".";
    return "Exception " + className + " in module " + where.module + " at " + address + ".\n" + m + stop;
}

}  // namespace

std::string ExceptionClassName(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->ClassName();
    return TypeName(typeid(e));
}

std::string ApplicationErrorText(const std::exception& e) {
    const auto* own = dynamic_cast<const Exception*>(&e);
    return FormatApplicationError(ExceptionClassName(e), own ? own->Address() : nullptr, e.what());
}

std::string ApplicationErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ApplicationErrorText(e);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return FormatApplicationError(type ? TypeName(*type) : "(unknown)", nullptr, "Unknown exception");
    }
}

}  // namespace vcl

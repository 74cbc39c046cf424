// Exceptions and the texts that report them.
#include "vcl/SysUtils.h"

#include <cxxabi.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cerrno>  // program_invocation_short_name
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <typeinfo>
#include <utility>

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

#ifdef _WIN32
}  // namespace
extern "C" const char __ImageBase;  // the linker's: where the program's image begins
namespace {

// Windows: one module, the program; its file name is what the runtime started.
ModuleAddress Locate(const void* address) {
    std::string path = _pgmptr ? _pgmptr : "setup.exe";
    const auto slash = path.find_last_of("\\/");
    return {slash == std::string::npos ? path : path.substr(slash + 1),
            reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(&__ImageBase)};
}
#else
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
#endif

// ---- Type names ----
// The runtime's demangler is about 47 KB of the static program; the names of exception types are
// plain class names in namespaces, which this reads. Anything else is shown as it is mangled.

constexpr std::pair<char, const char*> kBuiltinTypes[] = {
    {'b', "bool"},  {'c', "char"},           {'a', "signed char"}, {'h', "unsigned char"},
    {'s', "short"}, {'t', "unsigned short"}, {'i', "int"},         {'j', "unsigned int"},
    {'l', "long"},  {'m', "unsigned long"},  {'x', "long long"},   {'y', "unsigned long long"},
    {'f', "float"}, {'d', "double"},
};

// One <length><identifier> component at `at`, moved past; false when there is none.
bool ReadComponent(std::string_view mangled, std::size_t& at, std::string& out) {
    std::size_t length = 0, digits = at;
    while (digits < mangled.size() && mangled[digits] >= '0' && mangled[digits] <= '9')
        length = length * 10 + static_cast<std::size_t>(mangled[digits++] - '0');
    if (digits == at || length == 0 || digits + length > mangled.size()) return false;
    std::string_view name = mangled.substr(digits, length);
    out += name == "_GLOBAL__N_1" ? std::string_view("(anonymous namespace)") : name;
    at = digits + length;
    return true;
}

// "St9bad_alloc" (std::bad_alloc), "NSt8ios_base7failureB5cxx11E" (std::ios_base::failure),
// "N6setup5ErrorE", "5Error", and the builtin types.
std::string TypeName(const std::type_info& type) {
    const std::string_view mangled = type.name();
    if (mangled.size() == 1)
        for (const auto& [code, name] : kBuiltinTypes)
            if (mangled[0] == code) return name;
    const bool nested = mangled.starts_with('N');
    std::size_t at = nested ? 1 : 0;
    std::string out;
    while (at < mangled.size() && !(nested && mangled[at] == 'E')) {
        if (mangled.substr(at).starts_with("St")) {
            out += "std::";
            at += 2;
            continue;
        }
        if (mangled[at] == 'B') {  // an ABI tag ("B5cxx11"): not part of the name
            std::string tag;
            ++at;
            if (!ReadComponent(mangled, at, tag)) return std::string(mangled);
            continue;
        }
        if (!out.empty() && !out.ends_with("::")) out += "::";
        if (!ReadComponent(mangled, at, out)) return std::string(mangled);
        if (!nested) break;
    }
    const bool complete = nested ? at + 1 == mangled.size() : at == mangled.size();
    return complete && !out.empty() && !out.ends_with("::") ? out : std::string(mangled);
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
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return ApplicationErrorText(e);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return FormatApplicationError(type ? TypeName(*type) : "(unknown)", nullptr, "Unknown exception");
    }
}

}  // namespace vcl

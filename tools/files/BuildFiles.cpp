// Writing what a build-time tool makes (see BuildFiles.h).
#include "tools/files/BuildFiles.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace buildfiles {
namespace {

namespace fs = std::filesystem;

std::string DepfilePath(const fs::path& path) {
    std::string escaped;
    for (char c : fs::absolute(path).lexically_normal().string()) {
        if (c == ' ' || c == '#' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Flushing here brings a late write error to light while it can still be thrown; the stream's
    // destructor would swallow it.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

void WriteDepfile(const fs::path& depfile, const fs::path& target, const fs::path& source,
                  std::span<const fs::path> filesRead) {
    std::string deps = DepfilePath(target) + ": " + DepfilePath(source);
    // A backslash and newline continue the rule, which puts each input on its own line.
    for (const fs::path& file : filesRead) deps += " \\\n  " + DepfilePath(file);
    WriteFile(depfile, deps + "\n");
}

}  // namespace buildfiles

// Writing what a build-time tool makes: a file written whole, and the depfile (Makefile syntax, as
// Ninja reads it) that names the inputs a target was made from, so that the build remakes it when
// any of them changes.
#pragma once
#include <filesystem>
#include <span>
#include <string_view>

namespace buildfiles {

// The bytes as the file's whole contents; throws std::runtime_error when it cannot be written.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// "TARGET: SOURCE FILE...", each path absolute with blanks, '#' and '\' escaped.
void WriteDepfile(const std::filesystem::path& depfile, const std::filesystem::path& target,
                  const std::filesystem::path& source, std::span<const std::filesystem::path> filesRead);

}  // namespace buildfiles

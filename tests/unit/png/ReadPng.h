// Reads a PNG file back through libpng, for checking what our own writer and xshot saved.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pngtest {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
};

// nullopt when libpng cannot read the file as a picture.
std::optional<Picture> ReadPng(const std::string& path);

}  // namespace pngtest

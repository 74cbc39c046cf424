// Writes an RGB picture as a PNG file, for the tools that save what they see (xshot, render).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tools {

// pixel(x, y) gives 0x00RRGGBB. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height,
              const std::function<std::uint32_t(int, int)>& pixel);

}  // namespace tools

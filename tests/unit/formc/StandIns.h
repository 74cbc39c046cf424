// Test fixtures for the form compiler: stand-ins for the launcher's art files with the real files'
// formats and sizes, written into a scratch directory, and small file helpers.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/Dib.h"

namespace formc_test {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An 8-bit picture with a 256-entry table, background entry 1 and a diagonal of entry 2.
inline formats::Dib StandInPicture(int width, int height) {
    formats::Dib dib{width, height, 8, std::vector<formats::RGBQUAD>(256), {}, 0, 0, 256};
    dib.palette[0] = {255, 255, 255, 0};
    dib.palette[1] = {250, 255, 255, 0};
    dib.palette[2] = {247, 247, 247, 0};
    dib.pixels.assign(std::size_t(width) * height, 1);
    for (int i = 0; i < std::min(width, height); ++i) dib.pixels[std::size_t(i) * width + i] = 2;
    return dib;
}

// Pixel (x, y) of glyph `image` is drawn when this holds; the two glyphs differ.
inline bool GlyphDrawn(int image, int x, int y) { return y < 15 && x <= 2 * y + 3 * image && x >= image; }
inline std::uint8_t GlyphChannel(int image, int x, int y, int channel) {
    return std::uint8_t(40 * image + 7 * x + 3 * y + 50 * channel + 1);
}

// 40x20 strips of two 20x20 glyphs: 24-bit colour with masked pixels black, 1-bit mask (1 = out).
inline formats::Dib StandInGlyphs() {
    formats::Dib dib{40, 20, 24, {}, std::vector<std::uint8_t>(40 * 20 * 3, 0), 0, 0, 0};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                if (GlyphDrawn(x / 20, x % 20, y))
                    dib.pixels[(y * 40 + x) * 3 + c] = GlyphChannel(x / 20, x % 20, y, c);
    return dib;
}

inline formats::Dib StandInGlyphMask() {
    formats::Dib dib{40, 20, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, std::vector<std::uint8_t>(40 * 20),
                     0,  0,  0};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) dib.pixels[y * 40 + x] = GlyphDrawn(x / 20, x % 20, y) ? 0 : 1;
    return dib;
}

// A fresh scratch directory under the test's temporary directory.
inline fs::path ScratchDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("formc-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Writes art/banner.bmp, art/product.bmp, art/pressed.bmp, art/glyphs.bmp and art/glyphs-mask.bmp.
inline void WriteStandInArt(const fs::path& base) {
    fs::create_directories(base / "art");
    WriteBytes(base / "art/banner.bmp", formats::WriteDib(StandInPicture(640, 90)));
    WriteBytes(base / "art/product.bmp", formats::WriteDib(StandInPicture(200, 200)));
    WriteBytes(base / "art/pressed.bmp", formats::WriteDib(StandInPicture(197, 226)));
    WriteBytes(base / "art/glyphs.bmp", formats::WriteDib(StandInGlyphs()));
    WriteBytes(base / "art/glyphs-mask.bmp", formats::WriteDib(StandInGlyphMask()));
}

}  // namespace formc_test

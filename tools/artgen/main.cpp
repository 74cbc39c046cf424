// artgen: draws the launcher's artwork and writes it to OUTDIR: the three pictures of the layout
// (banner.bmp, product.bmp, pressed.bmp), the menu glyphs (glyphs.bmp, glyphs-mask.bmp), the application
// icon (mainicon.ico) and the hand cursor (handpoint.cur). The output is deterministic; it is committed
// under resources/art and the build only embeds it.
//
// Usage: artgen OUTDIR [WORDMARK_FONT]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/artgen/banner.h"
#include "tools/artgen/bmp_encode.h"
#include "tools/artgen/cursor.h"
#include "tools/artgen/glyphs.h"
#include "tools/artgen/icon.h"
#include "tools/artgen/nine_dots.h"

namespace {

namespace fs = std::filesystem;
using artgen::Bytes;

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteArtwork(const fs::path& dir, const std::string& fontPath) {
    fs::create_directories(dir);
    WriteFile(dir / "banner.bmp", artgen::EncodePaletteBmp(artgen::PaintBanner(fontPath)));
    WriteFile(dir / "product.bmp", artgen::EncodePaletteBmp(artgen::PaintProductPicture()));
    WriteFile(dir / "pressed.bmp", artgen::EncodePaletteBmp(artgen::PaintPressedPicture()));
    const artgen::GlyphStrip glyphs = artgen::PaintGlyphs();
    WriteFile(dir / "glyphs.bmp", artgen::EncodeRgbBmp(glyphs.colours));
    WriteFile(dir / "glyphs-mask.bmp", artgen::EncodeBitBmp(glyphs.transparent));
    const artgen::IconImage icon = artgen::PaintIcon();
    WriteFile(dir / "mainicon.ico", artgen::EncodeIcon(icon.colours, icon.transparent));
    const artgen::CursorImage hand = artgen::PaintHandCursor();
    WriteFile(dir / "handpoint.cur", artgen::EncodeCursor(hand.white, hand.transparent, hand.hotspot));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTDIR [WORDMARK_FONT]\n", argv[0]);
        return 2;
    }
    try {
        WriteArtwork(argv[1], argc == 3 ? argv[2] : artgen::kWordmarkFont);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

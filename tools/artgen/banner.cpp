// Paints the banner: the wordmark (the stock one is "Stratalon") set with FreeType in monochrome (hard
// edges, no anti-aliasing) and the fading bar below it, which ends ragged near the right edge.
#include "tools/artgen/banner.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "tools/artgen/noise.h"

namespace artgen {
namespace {

constexpr int kWidth = 640, kHeight = 90;
constexpr uint8_t kBackground = 1;
constexpr uint8_t kGreen = 15;  // the wordmark and the start of the bar
constexpr uint8_t kPalest = 2;  // the end of the bar

const Palette kBannerPalette{{{{255, 255, 255},
                               {255, 255, 250},
                               {247, 247, 247},
                               {222, 239, 222},
                               {198, 231, 198},
                               {181, 214, 181},
                               {156, 206, 156},
                               {140, 189, 140},
                               {115, 181, 115},
                               {99, 165, 99},
                               {90, 165, 90},
                               {66, 156, 66},
                               {57, 140, 57},
                               {33, 132, 33},
                               {16, 123, 16},
                               {0, 115, 0}}}};

// --- Wordmark ---------------------------------------------------------------------------------------

constexpr int kEmPixels = 41;       // gives capitals (and the l) 31 rows above the baseline, x-height 20
constexpr int kBelowBaseline = 51;  // first row under the baseline: flat letters end on row 50
constexpr int kWordmarkLeft = 20;   // first column of ink

// Pairs set one pixel tighter than the face's advances, so the word ends on column 213.
struct KernPair {
    char left, right;
    int pixels;
};
constexpr std::array<KernPair, 2> kKerning{{{'a', 't', -1}, {'a', 'l', -1}}};

int KerningBetween(char left, char right) {
    for (const KernPair& k : kKerning)
        if (k.left == left && k.right == right) return k.pixels;
    return 0;
}

struct FreeTypeDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, FreeTypeDeleter>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FreeTypeDeleter>;

LibraryHandle OpenLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot initialise FreeType");
    return LibraryHandle(lib);
}

FaceHandle OpenFace(FT_Library lib, const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) throw std::runtime_error("cannot open face " + path);
    FaceHandle handle(face);
    if (FT_Set_Pixel_Sizes(face, 0, kEmPixels) != 0) throw std::runtime_error("cannot size face " + path);
    return handle;
}

// Renders one character without anti-aliasing into the face's glyph slot.
FT_GlyphSlot RenderMono(FT_Face face, char c) {
    const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
    if (glyph == 0) throw std::runtime_error(std::string("face lacks the character ") + c);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        throw std::runtime_error(std::string("cannot render the character ") + c);
    return face->glyph;
}

bool BitSet(const FT_Bitmap& bitmap, unsigned row, unsigned column) {
    const unsigned char byte = bitmap.buffer[row * bitmap.pitch + column / 8];
    return (byte & (0x80 >> (column % 8))) != 0;
}

// A word too long or too tall for the banner is refused, not cut.
template <typename T>
void SetOnBanner(Grid<T>& grid, int x, int y, T value) {
    if (!grid.Contains(x, y)) throw std::runtime_error("the wordmark does not fit on the 640x90 banner");
    grid.At(x, y) = value;
}

// Ink of the whole word, the pen starting at the wordmark's column.
Grid<bool> SetWordmark(FT_Face face, std::string_view word) {
    Grid<bool> ink(kWidth, kHeight, false);
    int pen = kWordmarkLeft;  // room for a first letter that reaches left of its origin
    for (size_t i = 0; i < word.size(); ++i) {
        if (i > 0) pen += KerningBetween(word[i - 1], word[i]);
        const FT_GlyphSlot slot = RenderMono(face, word[i]);
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column)
                if (BitSet(bitmap, row, column))
                    SetOnBanner(ink, pen + slot->bitmap_left + static_cast<int>(column),
                                kBelowBaseline - slot->bitmap_top + static_cast<int>(row), true);
        pen += static_cast<int>((slot->advance.x + 32) >> 6);  // hinted advances are whole pixels
    }
    return ink;
}

int FirstInkColumn(const Grid<bool>& ink) {
    for (int x = 0; x < ink.Width(); ++x)
        for (int y = 0; y < ink.Height(); ++y)
            if (ink.At(x, y)) return x;
    throw std::runtime_error("the wordmark rendered no ink");
}

void DrawWordmark(IndexedImage& pixels, const std::string& fontPath, std::string_view word) {
    const LibraryHandle lib = OpenLibrary();
    const FaceHandle face = OpenFace(lib.get(), fontPath);
    const Grid<bool> ink = SetWordmark(face.get(), word);
    const int shift = kWordmarkLeft - FirstInkColumn(ink);
    for (int y = 0; y < ink.Height(); ++y)
        for (int x = 0; x < ink.Width(); ++x)
            if (ink.At(x, y)) SetOnBanner(pixels, x + shift, y, kGreen);
}

// --- Bar --------------------------------------------------------------------------------------------

constexpr int kBarTop = 58, kBarBottom = 65;
constexpr int kBarLeft = 19;
constexpr int kStepWidth = 42;   // fourteen steps from entry 15 down to entry 2
constexpr int kSeamSpread = 20;  // width over which neighbouring steps dither into each other
// Last column of each bar row: the bar ends ragged.
constexpr std::array<int, kBarBottom - kBarTop + 1> kRowEnds{609, 613, 606, 614, 604, 611, 603, 608};
constexpr int kHoleZone = 9;  // holes fall among this many pixels before a row's last one

// Number of seams the pixel lies past; each seam's threshold wanders by the pixel's own noise value.
int StepsPassed(int x, double noise) {
    const double centre = x + 0.5;
    const double jitter = (noise - 0.5) * kSeamSpread;
    int steps = 0;
    for (int k = 1; k < kGreen - kPalest + 1; ++k)
        if (centre >= kBarLeft + k * kStepWidth + jitter) ++steps;
    return steps;
}

void DrawBar(IndexedImage& pixels) {
    Xorshift32 random(0x5EED0BA5u);
    for (int y = kBarTop; y <= kBarBottom; ++y) {
        const int end = kRowEnds[y - kBarTop];
        for (int x = kBarLeft; x <= end; ++x)
            pixels.At(x, y) = static_cast<uint8_t>(kGreen - StepsPassed(x, random.Unit()));
        const int holes = 1 + static_cast<int>(random.Next() % 3);
        for (int i = 0; i < holes; ++i)
            pixels.At(end - 1 - static_cast<int>(random.Next() % kHoleZone), y) = kBackground;
    }
    pixels.At(579, kBarBottom + 1) = kPalest;  // a stray pale pixel under the faded end
}

}  // namespace

PalettePicture PaintBanner(const std::string& fontPath, std::string_view wordmark) {
    PalettePicture banner{kBannerPalette, IndexedImage(kWidth, kHeight, kBackground)};
    DrawWordmark(banner.pixels, fontPath, wordmark);
    DrawBar(banner.pixels);
    return banner;
}

}  // namespace artgen

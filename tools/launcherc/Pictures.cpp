// Decoding PNG and BMP files to RGBA, and encoding them as the launcher's palette pictures and icon.
#include "tools/launcherc/Pictures.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <span>

#include "tools/artgen/banner.h"
#include "tools/artgen/bmp_encode.h"

namespace launcherc {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMaxSide = 4096;  // larger files are no launcher pictures, whatever they hold
constexpr std::uint8_t kBackgroundEntry = 1;
constexpr int kFirstOwnEntry = 2, kOwnEntries = 14;  // entries 2 to 15

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // rows top to bottom
    Rgba& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
};

Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PictureError("cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool StartsWith(const Bytes& bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

void CheckSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw PictureError("has an unusable size (" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

// --- PNG: libpng's simplified interface converts every depth and colour type to RGBA -------------

RgbaImage DecodePng(const Bytes& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw PictureError(std::string("is not a PNG libpng can read: ") + image.message);
    image.format = PNG_FORMAT_RGBA;
    try {
        CheckSize(int(image.width), int(image.height));
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    RgbaImage out{int(image.width), int(image.height), std::vector<Rgba>(std::size_t(image.width) * image.height)};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
        throw PictureError(std::string("is a damaged PNG: ") + image.message);
    return out;
}

// --- BMP: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, bit fields for 16 and 32 -----------

std::uint32_t Le(const Bytes& b, std::size_t at, int size) {
    if (at + size > b.size()) throw PictureError("is a truncated BMP");
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

struct BmpHeader {
    std::uint32_t pixelOffset, headerSize, compression, colours;
    int width, height, bits;
    bool bottomUp;
    std::array<std::uint32_t, 3> masks{};
};

BmpHeader ReadBmpHeader(const Bytes& b) {
    BmpHeader h{};
    h.pixelOffset = Le(b, 10, 4);
    h.headerSize = Le(b, 14, 4);
    if (h.headerSize < 40) throw PictureError("is a BMP of an old kind (OS/2); save it as a Windows BMP or PNG");
    h.width = int(Le(b, 18, 4));
    const auto height = std::int32_t(Le(b, 22, 4));
    h.bottomUp = height > 0;
    h.height = height == INT32_MIN ? 0 : std::abs(height);
    h.bits = int(Le(b, 28, 2));
    h.compression = Le(b, 30, 4);
    h.colours = Le(b, 46, 4);
    CheckSize(h.width, h.height);
    const bool fields = h.compression == 3 && (h.bits == 16 || h.bits == 32);
    if (h.compression != 0 && !fields) throw PictureError("is a compressed BMP; save it uncompressed or as PNG");
    if (fields)
        for (int i = 0; i < 3; ++i) h.masks[std::size_t(i)] = Le(b, 54 + 4 * std::size_t(i), 4);  // after 40 bytes
    else if (h.bits == 16)
        h.masks = {0x7C00, 0x03E0, 0x001F};
    else if (h.bits == 32)
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
        throw PictureError("is a BMP of " + std::to_string(h.bits) + " bits per pixel");
    return h;
}

// A bit-field channel scaled to 0-255.
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    for (; !(mask & 1); mask >>= 1) value >>= 1;
    return std::uint8_t(std::uint64_t(value & mask) * 255 / mask);
}

Rgba TableColour(const Bytes& b, const BmpHeader& h, std::uint32_t index) {
    const std::uint32_t entries = h.colours ? h.colours : 1u << h.bits;
    if (index >= entries) throw PictureError("is a BMP whose pixels name colours its table lacks");
    const std::size_t at = 14 + h.headerSize + 4 * std::size_t(index);
    return {std::uint8_t(Le(b, at + 2, 1)), std::uint8_t(Le(b, at + 1, 1)), std::uint8_t(Le(b, at, 1)), 255};
}

Rgba BmpPixel(const Bytes& b, const BmpHeader& h, std::size_t row, int x) {
    if (h.bits <= 8) {
        const std::size_t bit = std::size_t(x) * h.bits;
        const std::uint32_t byte = Le(b, row + bit / 8, 1);
        const std::uint32_t index = (byte >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
        return TableColour(b, h, index);
    }
    if (h.bits == 24) {
        const std::size_t at = row + 3 * std::size_t(x);
        return {std::uint8_t(Le(b, at + 2, 1)), std::uint8_t(Le(b, at + 1, 1)), std::uint8_t(Le(b, at, 1)), 255};
    }
    const std::uint32_t v = Le(b, row + std::size_t(x) * (h.bits / 8), h.bits / 8);
    return {Channel(v, h.masks[0]), Channel(v, h.masks[1]), Channel(v, h.masks[2]), 255};
}

std::size_t BmpStride(const BmpHeader& h) { return (std::size_t(h.width) * h.bits + 31) / 32 * 4; }

RgbaImage DecodeBmp(const Bytes& b) {
    const BmpHeader h = ReadBmpHeader(b);
    RgbaImage out{h.width, h.height, std::vector<Rgba>(std::size_t(h.width) * h.height)};
    for (int y = 0; y < h.height; ++y) {
        const std::size_t row = h.pixelOffset + BmpStride(h) * std::size_t(h.bottomUp ? h.height - 1 - y : y);
        for (int x = 0; x < h.width; ++x) out.At(x, y) = BmpPixel(b, h, row, x);
    }
    return out;
}

RgbaImage Decode(const Bytes& bytes) {
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G'})) return DecodePng(bytes);
    if (StartsWith(bytes, {'B', 'M'})) return DecodeBmp(bytes);
    throw PictureError("is neither a PNG nor a BMP file");
}

// --- Palette pictures -------------------------------------------------------------------------------

bool SameColour(Rgba a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// An 8-bit BMP that already keeps the artwork's rule for this window colour goes in unchanged.
bool KeepsPaletteRule(const Bytes& b, Rgb window) {
    if (!StartsWith(b, {'B', 'M'})) return false;
    const BmpHeader h = ReadBmpHeader(b);
    if (h.bits != 8 || h.compression != 0 || (h.colours != 0 && h.colours != 256)) return false;
    if (!SameColour(TableColour(b, h, kBackgroundEntry), window)) return false;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            const std::uint32_t index = Le(b, h.pixelOffset + BmpStride(h) * std::size_t(y) + std::size_t(x), 1);
            if (index < kBackgroundEntry || index >= std::uint32_t(kFirstOwnEntry + kOwnEntries)) return false;
        }
    return true;
}

using Colours = std::vector<Rgb>;

// Median cut: the box of colours with the widest channel is split at its median until there are as
// many boxes as entries; each box becomes the mean of its colours.
Colours ReduceColours(Colours colours, std::size_t entries) {
    std::vector<Colours> boxes{std::move(colours)};
    auto spread = [](const Colours& box, int c) {
        auto channel = [c](Rgb x) { return c == 0 ? x.r : c == 1 ? x.g : x.b; };
        auto [lo, hi] = std::ranges::minmax(box, {}, channel);
        return std::pair{int(channel(hi)) - int(channel(lo)), channel};
    };
    while (boxes.size() < entries) {
        std::size_t widest = 0;
        int widestChannel = 0, widestSpread = -1;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (int c = 0; c < 3; ++c)
                if (boxes[i].size() > 1 && spread(boxes[i], c).first > widestSpread)
                    widest = i, widestChannel = c, widestSpread = spread(boxes[i], c).first;
        if (widestSpread < 0) break;
        Colours& box = boxes[widest];
        std::ranges::sort(box, {}, spread(box, widestChannel).second);
        Colours upper(box.begin() + std::ptrdiff_t(box.size() / 2), box.end());
        box.resize(box.size() / 2);
        boxes.push_back(std::move(upper));
    }
    Colours means;
    for (const Colours& box : boxes) {
        int r = 0, g = 0, b = 0;
        for (Rgb c : box) r += c.r, g += c.g, b += c.b;
        const int n = int(box.size());
        means.push_back({std::uint8_t((r + n / 2) / n), std::uint8_t((g + n / 2) / n), std::uint8_t((b + n / 2) / n)});
    }
    return means;
}

int Distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

std::size_t Nearest(std::span<const Rgb> colours, Rgb colour) {
    const auto nearest = std::ranges::min_element(colours, {}, [&](Rgb c) { return Distance(c, colour); });
    return std::size_t(nearest - colours.begin());
}

bool IsBackground(Rgba p, Rgb window) { return p.a < 128 || SameColour(p, window); }

// Transparent pixels and pixels of the window colour take entry 1; the others share entries 2-15.
artgen::PalettePicture ToPalettePicture(RgbaImage& image, Rgb window) {
    artgen::PalettePicture picture{{}, artgen::IndexedImage(image.width, image.height, kBackgroundEntry)};
    picture.palette.entries[0] = {255, 255, 255};
    picture.palette.entries[kBackgroundEntry] = window;
    std::map<std::uint32_t, Rgb> distinct;
    for (const Rgba& p : image.pixels)
        if (!IsBackground(p, window)) distinct[(p.r << 16) | (p.g << 8) | p.b] = {p.r, p.g, p.b};
    Colours own;
    for (const auto& [key, colour] : distinct) own.push_back(colour);
    if (own.size() > std::size_t(kOwnEntries)) own = ReduceColours(std::move(own), kOwnEntries);
    for (std::size_t i = 0; i < own.size(); ++i)
        picture.palette.entries[kFirstOwnEntry + i] = own[i];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (const Rgba p = image.At(x, y); !IsBackground(p, window))
                picture.pixels.At(x, y) =
                    std::uint8_t(kFirstOwnEntry + Nearest(own, {p.r, p.g, p.b}));
    return picture;
}

// --- Icon -------------------------------------------------------------------------------------------

constexpr int kIconSide = 32;

Bytes EncodeIcon(const RgbaImage& image) {
    if (image.width != kIconSide || image.height != kIconSide)
        throw PictureError("must be 32x32 pixels for the icon (it is " + std::to_string(image.width) + "x" +
                           std::to_string(image.height) + ")");
    artgen::IndexedImage colours(kIconSide, kIconSide, 0);
    artgen::Grid<bool> transparent(kIconSide, kIconSide, false);
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            const Rgba p = image.pixels[std::size_t(y) * kIconSide + x];
            if (p.a < 128) {
                transparent.At(x, y) = true;
                continue;
            }
            colours.At(x, y) = std::uint8_t(Nearest(artgen::kStandardColours, {p.r, p.g, p.b}));
        }
    return artgen::EncodeIcon(colours, transparent);
}

}  // namespace

LayoutPicture ReadLayoutPicture(const fs::path& file, Rgb window) {
    Bytes bytes = ReadBytes(file);
    RgbaImage image = Decode(bytes);
    const Size size{image.width, image.height};
    if (KeepsPaletteRule(bytes, window)) return {size, std::move(bytes)};
    return {size, artgen::EncodePaletteBmp(ToPalettePicture(image, window))};
}

LayoutPicture DrawWordmarkBanner(const std::string& word, const std::string& fontPath, Rgb window) {
    artgen::PalettePicture banner = artgen::PaintBanner(fontPath, word);
    banner.palette.entries[kBackgroundEntry] = window;
    return {{banner.pixels.Width(), banner.pixels.Height()}, artgen::EncodePaletteBmp(banner)};
}

std::vector<std::uint8_t> ReadIcon(const fs::path& file) {
    Bytes bytes = ReadBytes(file);
    if (StartsWith(bytes, {0, 0, 1, 0})) {
        if (Le(bytes, 4, 2) == 0) throw PictureError("is an ICO file without images");
        return bytes;
    }
    return EncodeIcon(Decode(bytes));
}

}  // namespace launcherc

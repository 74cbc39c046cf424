// ICO and CUR parsing. Both files hold a directory of images; each image is a BITMAPINFOHEADER whose
// height counts the colour bitmap and the AND mask, a colour table, the XOR (colour) rows and the
// AND rows, all bottom-up with rows padded to 32 bits.
#include "win/Icons.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "win/Gdi.h"
#include "win/Resources.h"

namespace win {

namespace {

struct Reader {
    std::span<const std::uint8_t> data;
    bool Has(std::size_t at, std::size_t n) const { return at <= data.size() && n <= data.size() - at; }
    std::uint32_t U16(std::size_t at) const { return data[at] | (data[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
};

struct DibImage {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::size_t palette = 0;  // offset of the colour table
    std::size_t xorRows = 0;
    std::size_t andRows = 0;
    int hotX = 0;
    int hotY = 0;

    std::size_t Stride(int bpp) const { return std::size_t((width * bpp + 31) / 32) * 4; }
};

// Reads the directory entry and locates the parts of the first image; type 1 icon, 2 cursor.
std::optional<DibImage> Locate(const Reader& r, unsigned type) {
    if (!r.Has(0, 22) || r.U16(0) != 0 || r.U16(2) != type || r.U16(4) < 1) return std::nullopt;
    std::size_t size = r.U32(14), offset = r.U32(18);
    if (!r.Has(offset, size) || size < 40 || r.U32(offset) != 40) return std::nullopt;
    DibImage img;
    img.hotX = int(r.U16(10));
    img.hotY = int(r.U16(12));
    img.width = int(r.U32(offset + 4));
    img.height = int(r.U32(offset + 8)) / 2;
    img.bits = int(r.U16(offset + 14));
    if (img.width <= 0 || img.width > 256 || img.height <= 0 || img.height > 256) return std::nullopt;
    if (img.bits != 1 && img.bits != 4 && img.bits != 8) return std::nullopt;
    img.palette = offset + 40;
    img.xorRows = img.palette + (std::size_t(1) << img.bits) * 4;
    img.andRows = img.xorRows + img.Stride(img.bits) * img.height;
    if (!r.Has(img.andRows, img.Stride(1) * img.height)) return std::nullopt;
    return img;
}

unsigned PixelIndex(const Reader& r, const DibImage& img, std::size_t rows, int bpp, int x, int y) {
    std::size_t row = rows + img.Stride(bpp) * std::size_t(img.height - 1 - y);
    unsigned bitPos = unsigned(x * bpp);
    unsigned byte = r.data[row + bitPos / 8];
    return (byte >> (8 - bpp - bitPos % 8)) & ((1u << bpp) - 1);
}

std::uint32_t PaletteRgb(const Reader& r, const DibImage& img, unsigned index) {
    std::size_t at = img.palette + index * 4;
    return (std::uint32_t(r.data[at + 2]) << 16) | (std::uint32_t(r.data[at + 1]) << 8) | r.data[at];
}

}  // namespace

std::optional<backend::IconImage> ParseIcon(std::span<const std::uint8_t> ico) {
    Reader r{ico};
    auto img = Locate(r, 1);
    if (!img) return std::nullopt;
    backend::IconImage out{img->width, img->height, {}};
    out.argb.resize(std::size_t(img->width) * img->height);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            bool transparent = PixelIndex(r, *img, img->andRows, 1, x, y);
            std::uint32_t rgb = PaletteRgb(r, *img, PixelIndex(r, *img, img->xorRows, img->bits, x, y));
            out.argb[std::size_t(y) * img->width + x] = transparent ? 0 : (0xFF000000u | rgb);
        }
    return out;
}

std::optional<backend::CursorImage> ParseCursor(std::span<const std::uint8_t> cur) {
    Reader r{cur};
    auto img = Locate(r, 2);
    if (!img || img->bits != 1) return std::nullopt;
    backend::CursorImage out{img->width, img->height, img->hotX, img->hotY, {}};
    out.pixels.resize(std::size_t(img->width) * img->height);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) {
            bool andBit = PixelIndex(r, *img, img->andRows, 1, x, y);
            bool white = (PaletteRgb(r, *img, PixelIndex(r, *img, img->xorRows, 1, x, y)) & 0xFF) > 0x7F;
            // AND set: the screen shows through (or is inverted, shown here as black).
            out.pixels[std::size_t(y) * img->width + x] = andBit ? (white ? 1 : 0) : (white ? 2 : 1);
        }
    return out;
}

backend::IconImage EnlargeIcon(const backend::IconImage& icon, int factor) {
    const ScaleFactor scale{factor, 1};
    return {scale.Apply(icon.width), scale.Apply(icon.height),
            ScalePixels(icon.argb.data(), icon.width, icon.width, icon.height, scale)};
}

namespace {
struct AppIconState {
    std::string name;  // the resource, decoded when the icon is first asked for
    std::unique_ptr<IconSizes> sizes;
};
AppIconState& AppIcon() {
    static AppIconState icon;
    return icon;
}
}  // namespace

// Decoding and enlarging the icon waits until a window wants it: the launcher's goes on after its
// first frame.
bool LoadApplicationIcon(std::string_view name) {
    AppIconState& icon = AppIcon();
    icon.sizes.reset();
    icon.name = FindResource("ICON", name) ? std::string(name) : std::string();
    return !icon.name.empty();
}

HICON ApplicationIcon() {
    AppIconState& icon = AppIcon();
    if (!icon.sizes && !icon.name.empty()) {
        auto data = FindResource("ICON", icon.name);
        auto parsed = data ? ParseIcon(*data) : std::nullopt;
        if (parsed) icon.sizes = std::make_unique<IconSizes>(IconSizes{*parsed, EnlargeIcon(*parsed, 2)});
        icon.name.clear();
    }
    return icon.sizes.get();
}

bool SetWindowIcon(HWND hwnd, HICON icon) {
    backend::NativeWindow* native = GetNativeWindow(hwnd);
    if (!native || !icon) return false;
    native->SetIcon(*icon);
    return true;
}

HCURSOR LoadCursorResource(int id) {
    static std::map<int, std::unique_ptr<backend::CursorImage>> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        auto data = FindResource("CURSOR", std::to_string(id));
        auto cursor = data ? ParseCursor(*data) : std::nullopt;
        it = cache.emplace(id, cursor ? std::make_unique<backend::CursorImage>(*cursor) : nullptr).first;
    }
    return it->second.get();
}

namespace {

// The scale lowered to what the display shows: the largest square pointer it allows.
ScaleFactor CursorScale(const backend::CursorImage& cursor, ScaleFactor scale) {
    const TSize wanted{scale.Apply(cursor.width), scale.Apply(cursor.height)};
    const TSize best = backend::Installed() ? backend::Current().BestCursorSize(wanted) : wanted;
    if (best.cx >= wanted.cx && best.cy >= wanted.cy) return scale;
    const int side = std::min<int>(best.cx, best.cy * cursor.width / std::max(cursor.height, 1));
    return side > cursor.width ? ScaleFactor{side, cursor.width} : ScaleFactor{};
}

// The hot spot stays on the same point of the picture: the middle of the pixels its pixel became.
int ScaledHotSpot(int hot, int size, ScaleFactor scale) {
    int first = -1, last = -1;
    for (int i = 0; i < scale.Apply(size); ++i)
        if (scale.SourceOf(i) == hot) {
            if (first < 0) first = i;
            last = i;
        }
    return first < 0 ? std::clamp(scale.Apply(hot), 0, scale.Apply(size) - 1) : (first + last) / 2;
}

backend::CursorImage EnlargeCursor(const backend::CursorImage& cursor, ScaleFactor scale) {
    return {scale.Apply(cursor.width), scale.Apply(cursor.height),
            ScaledHotSpot(cursor.hotX, cursor.width, scale), ScaledHotSpot(cursor.hotY, cursor.height, scale),
            ScalePixels(cursor.pixels.data(), cursor.width, cursor.width, cursor.height, scale)};
}

}  // namespace

HCURSOR LoadCursorResource(int id, ScaleFactor scale) {
    HCURSOR stored = LoadCursorResource(id);
    if (!stored || !scale.Enlarges()) return stored;
    scale = CursorScale(*stored, scale);
    if (!scale.Enlarges()) return stored;
    static std::map<std::tuple<int, int, int>, std::unique_ptr<backend::CursorImage>> cache;
    auto& scaled = cache[{id, scale.num, scale.den}];
    if (!scaled) scaled = std::make_unique<backend::CursorImage>(EnlargeCursor(*stored, scale));
    return scaled.get();
}

}  // namespace win

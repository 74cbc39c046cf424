// Bitmap strikes at run time: measuring and drawing UTF-8 text, matching logical fonts to strikes,
// and the one family read lazily from the embedded resource FONT "SANS".
#include "win/Font.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "win/FontResource.h"
#include "win/Resources.h"
#include "win/Text.h"

namespace win {

namespace {

// The size the mapper takes for a logical font of height 0.
constexpr int kDefaultEm = 11;

int SaturatedInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// The bits of one byte of a glyph row (its first column at `first`, the most significant bit) that
// lie in the columns c0 up to c1.
unsigned InkInColumns(std::uint8_t bits, int first, int c0, int c1) {
    unsigned ink = bits;
    if (c0 > first) ink &= 0xFFu >> (c0 - first);
    if (c1 - first < 8) ink &= 0xFFu << (8 - (c1 - first));
    return ink;
}

// Sets the pixels of the eight from row[first] on whose bits are set, most significant first;
// glyph rows are mostly blank, so only the set bits are visited.
void DrawInk(Pixel* row, std::int64_t first, unsigned ink, Pixel color) {
    while (ink & 0xFF) {
        const int column = std::countl_zero(static_cast<std::uint8_t>(ink));
        row[first + column] = color;
        ink &= ~(0x80u >> column);
    }
}

// Sets the glyph's ink pixels that fall inside area (already clipped to the surface).
void DrawGlyph(Surface& surface, const TRect& area, std::int64_t x, std::int64_t y, const BitmapGlyph& g,
               Pixel color) {
    const std::int64_t left = x + g.left;
    const std::int64_t top = y + g.top;
    const int c0 = static_cast<int>(std::max<std::int64_t>(0, area.Left - left));
    const int c1 = static_cast<int>(std::min<std::int64_t>(g.width, area.Right - left));
    const int r0 = static_cast<int>(std::max<std::int64_t>(0, area.Top - top));
    const int r1 = static_cast<int>(std::min<std::int64_t>(g.height, area.Bottom - top));
    if (c0 >= c1) return;
    for (int r = r0; r < r1; ++r) {
        const std::uint8_t* bits = g.bits + static_cast<std::ptrdiff_t>(r) * g.stride;
        Pixel* row = surface.Row(static_cast<int>(top + r));
        for (int b = c0 >> 3; b <= (c1 - 1) >> 3; ++b)
            DrawInk(row, left + b * 8, InkInColumns(bits[b], b * 8, c0, c1), color);
    }
}

}  // namespace

BitmapStrike::BitmapStrike(const TEXTMETRIC& metrics, int em, const std::array<BitmapGlyph, 256>& glyphs,
                           std::vector<WideGlyph> wide)
    : metrics_(metrics), em_(em), glyphs_(glyphs), wide_(std::move(wide)) {
    for (const BitmapGlyph& g : glyphs_) minLeft_ = std::min(minLeft_, g.left);
    for (const WideGlyph& w : wide_) minLeft_ = std::min(minLeft_, w.glyph.left);
}

const BitmapGlyph& BitmapStrike::Glyph(char32_t ch) const {
    if (ch < glyphs_.size()) return glyphs_[ch];
    const auto found = std::ranges::lower_bound(wide_, ch, {}, &WideGlyph::code);
    return found != wide_.end() && found->code == ch ? found->glyph : glyphs_[metrics_.tmDefaultChar];
}

int BitmapStrike::TextWidth(std::string_view text) const {
    std::int64_t width = 0;
    for (std::size_t at = 0; at < text.size();) width += Glyph(NextCharacter(text, at)).advance;
    return SaturatedInt(width);
}

int BitmapStrike::Draw(Surface& surface, const TRect& clip, int x, int y, std::string_view text,
                       Pixel color) const {
    TRect area;
    if (IntersectRect(area, clip, surface.Bounds())) {
        std::int64_t pen = x;
        for (std::size_t at = 0; at < text.size();) {
            if (pen + minLeft_ >= area.Right) break;  // pens only move right: nothing further shows
            const BitmapGlyph& g = Glyph(NextCharacter(text, at));
            DrawGlyph(surface, area, pen, y, g, color);
            pen += g.advance;
        }
    }
    return TextWidth(text);
}

const FontStrike& FontFamily::Match(const LOGFONT& font) const {
    const bool bold = font.lfWeight >= 600;
    const bool haveWeight =
        std::ranges::any_of(strikes_, [&](const StrikeEntry& s) { return s.bold == bold; });
    const bool byCell = font.lfHeight > 0;
    const std::int64_t wanted = font.lfHeight == 0 ? kDefaultEm : std::llabs(std::int64_t(font.lfHeight));
    std::size_t best = strikes_.size();
    std::int64_t bestSize = 0;
    for (std::size_t i = 0; i < strikes_.size(); ++i) {
        const StrikeEntry& s = strikes_[i];
        if (haveWeight && s.bold != bold) continue;
        const std::int64_t size = byCell ? s.cellHeight : s.em;
        const std::int64_t distance = std::llabs(size - wanted);
        const std::int64_t bestDistance = std::llabs(bestSize - wanted);
        if (best == strikes_.size() || distance < bestDistance ||
            (distance == bestDistance && size < bestSize)) {
            best = i;
            bestSize = size;
        }
    }
    return Strike(best);  // there is at least one strike
}

namespace {

FontFamily LoadEmbeddedFamily() {
    const auto data = FindResource("FONT", "SANS");
    if (!data) throw std::runtime_error("font resource FONT \"SANS\" not found");
    return ParseFontResource(*data);
}

const FontFamily& EmbeddedFamily() {
    // Read once, on first use; a failed read throws and is tried again on the next use.
    static const FontFamily family = LoadEmbeddedFamily();
    return family;
}

}  // namespace

const FontStrike& MapFont(const LOGFONT& font) { return EmbeddedFamily().Match(font); }

}  // namespace win

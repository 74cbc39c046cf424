// The bitmap-font resource: the strikes decoded from it and the family that matches logical fonts to
// them. The byte layout is described at the top of win/FontResource.cpp, the reader; its constants
// are in formats/FontStrikes.h, shared with tools/fontc, which writes it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "formats/FontStrikes.h"
#include "win/Font.h"

namespace win {

// One glyph as drawn: its box relative to the top-left corner of the character cell and its rows of
// packed bits (most significant bit first, each row starting on a byte).
struct BitmapGlyph {
    const std::uint8_t* bits = nullptr;
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
};

// A character beyond U+00FF that a strike carries.
struct WideGlyph {
    char32_t code = 0;
    BitmapGlyph glyph;
};

class BitmapStrike final : public FontStrike {
public:
    // glyphs holds one entry for every Latin-1 character, wide those beyond it in ascending order; the
    // bits they point at must outlive the strike.
    BitmapStrike(const TEXTMETRIC& metrics, int em, const std::array<BitmapGlyph, 256>& glyphs,
                 std::vector<WideGlyph> wide = {});

    const TEXTMETRIC& Metrics() const override { return metrics_; }
    int EmHeight() const override { return em_; }
    bool Bold() const override { return metrics_.tmWeight >= 600; }
    int Advance(char32_t ch) const override { return Glyph(ch).advance; }
    int TextWidth(std::string_view text) const override;
    int Draw(Surface& surface, const TRect& clip, int x, int y, std::string_view text,
             Pixel color) const override;

    // The default character's glyph for a character the strike lacks.
    const BitmapGlyph& Glyph(char32_t ch) const;

private:
    TEXTMETRIC metrics_;
    int em_;
    std::array<BitmapGlyph, 256> glyphs_;
    std::vector<WideGlyph> wide_;
    int minLeft_ = 0;  // the smallest glyph left edge, for stopping a draw past the clip
};

// Every strike of a checked resource. Strikes are decoded when first used (a program draws in two or
// three of them) and point into the resource bytes, which must outlive the family (the embedded
// resources live as long as the program).
class FontFamily {
public:
    struct StrikeEntry {
        std::uint64_t record;  // offset of the strike record
        int em;
        int cellHeight;
        bool bold;
    };
    FontFamily(std::span<const std::uint8_t> resource, std::vector<StrikeEntry> strikes);  // one or more

    std::size_t StrikeCount() const { return strikes_.size(); }
    const BitmapStrike& Strike(std::size_t i) const;
    // The matching rule of MapFont (see win/Font.h).
    const FontStrike& Match(const LOGFONT& font) const;

private:
    std::span<const std::uint8_t> resource_;
    std::vector<StrikeEntry> strikes_;
    mutable std::vector<std::unique_ptr<BitmapStrike>> decoded_;
};

// Decodes and checks a font resource; a damaged one throws std::runtime_error saying what is wrong.
FontFamily ParseFontResource(std::span<const std::uint8_t> data);

}  // namespace win

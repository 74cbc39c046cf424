// Bitmap fonts: strikes (one face at one pixel size, 1 bit per pixel) compiled at build time by
// tools/fontc and carried as the embedded resource FONT "SANS". The font mapper picks a strike for a
// logical font the way the platform does for bitmap faces; GDI measures and draws text from it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "win/base/Surface.h"
#include "win/base/Types.h"

namespace win {

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;

struct LOGFONT {
    LONG lfHeight = 0;  // < 0: character height (em) in pixels; > 0: cell height; 0: a default size
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    std::string lfFaceName;
};

struct TEXTMETRIC {
    LONG tmHeight = 0;  // tmAscent + tmDescent
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;  // tmHeight - em
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = FW_NORMAL;
    LONG tmOverhang = 0;
    BYTE tmFirstChar = 0x20;
    BYTE tmLastChar = 0xFF;
    BYTE tmDefaultChar = '?';
    BYTE tmCharSet = ANSI_CHARSET;
};

class FontStrike {
public:
    virtual ~FontStrike() = default;
    virtual const TEXTMETRIC& Metrics() const = 0;
    virtual int EmHeight() const = 0;  // pixels
    virtual bool Bold() const = 0;
    // Advance width of one character (characters the strike lacks take the default character).
    virtual int Advance(char32_t ch) const = 0;
    // Sum of the advances of the characters of UTF-8 text (see win/Text.h).
    virtual int TextWidth(std::string_view text) const = 0;
    // Draws UTF-8 text with the top-left corner of its text cell at (x, y), in surface pixels, only
    // inside clip; returns the pen's advance. Only the glyphs' set bits are written.
    virtual int Draw(Surface& surface, const TRect& clip, int x, int y, std::string_view text,
                     Pixel color) const = 0;
};

// The strike for a logical font: the bold face for weights of 600 and more, the strike whose em (for a
// negative height) or cell height (positive) is nearest the request, the smaller on a tie. Every face
// name maps to the one family carried ("MS Sans Serif" among them). Always finds a strike; throws
// std::runtime_error only when the embedded font resource is missing or damaged.
const FontStrike& MapFont(const LOGFONT& font);

}  // namespace win

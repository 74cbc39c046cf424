// fontc: rasterises the launcher's sans-serif face (a regular and a bold TrueType file) into the
// monochrome bitmap strikes of the FONT "SANS" resource, at build time, so that the program draws the
// same pixels on every machine without a font engine. The resource layout is described in
// win/FontResource.cpp.
// Usage: fontc OUT.bin REGULAR.ttf BOLD.ttf [--captions FILE]
// With --captions, the bold strikes above the window font's own size carry only the characters in
// FILE (Latin-1 bytes) and the default character: they draw nothing but the layout's captions at a
// higher resolution, and the large ones would otherwise be most of the program's size.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/FontStrikes.h"

namespace {

// Regular: the message-box font (-11) and the window font's size. Bold: the window font (-19) at the
// common desktop resolutions 72, 96, 108, 120, 144, 168, 192, 240 and 288 pixels per inch (font
// heights scale by MulDiv, so 144 asks for 29 and 240 for 48), a few sizes between, and -11. Every
// other size takes the nearest strike, whose measured height the layout then follows.
constexpr int kRegularEms[] = {11, 19};
constexpr int kBoldEms[] = {11, 14, 17, 19, 21, 22, 24, 29, 33, 38, 48, 57};
constexpr int kFirstChar = 0x20;
constexpr int kLastChar = 0xFF;
constexpr int kDefaultChar = '?';
constexpr int kWindowFontEm = 19;

bool Covered(int ch) { return ch <= 0x7E || ch >= 0xA0; }

struct Glyph {
    int advance = 0, left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> rows;  // packed, each row starting on a byte
    int sameAs = -1;                 // a character whose glyph this one reuses
};

struct Strike {
    int em = 0, weight = 0, ascent = 0, descent = 0, externalLeading = 0, averageWidth = 0;
    std::vector<Glyph> glyphs;  // kFirstChar..kLastChar
};

void Check(FT_Error error, const std::string& what) {
    if (error) throw std::runtime_error(what + " failed (FreeType error " + std::to_string(error) + ")");
}

int Scale(long fontUnits, int em, int unitsPerEm) {
    return static_cast<int>((fontUnits * em * 2 + unitsPerEm) / (2 * unitsPerEm));  // rounded, >= 0
}

// Ink bits of a rendered monochrome bitmap, trimmed to their bounding box.
class InkBox {
public:
    explicit InkBox(const FT_Bitmap& b) : bitmap_(b) {
        for (int r = 0; r < int(b.rows); ++r)
            for (int c = 0; c < int(b.width); ++c)
                if (Ink(r, c)) Extend(r, c);
    }
    bool Empty() const { return r1_ < r0_; }
    int Row0() const { return r0_; }
    int Col0() const { return c0_; }
    int Width() const { return Empty() ? 0 : c1_ - c0_ + 1; }
    int Height() const { return Empty() ? 0 : r1_ - r0_ + 1; }
    std::vector<std::uint8_t> Pack() const {
        const int stride = (Width() + 7) / 8;
        std::vector<std::uint8_t> out(std::size_t(stride) * Height());
        for (int r = 0; r < Height(); ++r)
            for (int c = 0; c < Width(); ++c)
                if (Ink(r0_ + r, c0_ + c)) out[r * stride + c / 8] |= 0x80 >> (c % 8);
        return out;
    }

private:
    bool Ink(int r, int c) const { return bitmap_.buffer[r * bitmap_.pitch + c / 8] & (0x80 >> (c % 8)); }
    void Extend(int r, int c) {
        r0_ = std::min(r0_, r);
        r1_ = std::max(r1_, r);
        c0_ = std::min(c0_, c);
        c1_ = std::max(c1_, c);
    }
    const FT_Bitmap& bitmap_;
    int r0_ = 1 << 30, r1_ = -1, c0_ = 1 << 30, c1_ = -1;
};

void RequireRange(int value, int low, int high, const char* what, int ch, int em) {
    if (value < low || value > high)
        throw std::runtime_error(std::string(what) + " of character " + std::to_string(ch) + " at em " +
                                 std::to_string(em) + " does not fit the resource format");
}

Glyph RenderGlyph(FT_Face face, int ch, const Strike& strike) {
    Check(FT_Load_Char(face, ch, FT_LOAD_TARGET_MONO), "loading character " + std::to_string(ch));
    Check(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), "rendering character " + std::to_string(ch));
    const FT_GlyphSlot slot = face->glyph;
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO || slot->bitmap.pitch < 0)
        throw std::runtime_error("unexpected bitmap layout for character " + std::to_string(ch));
    const InkBox ink(slot->bitmap);
    Glyph g;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);  // hinted: already whole pixels
    g.width = ink.Width();
    g.height = ink.Height();
    if (!ink.Empty()) {
        g.left = slot->bitmap_left + ink.Col0();
        g.top = strike.ascent - slot->bitmap_top + ink.Row0();
    }
    g.rows = ink.Pack();
    RequireRange(g.advance, 0, 255, "advance", ch, strike.em);
    RequireRange(g.left, -128, 127, "left edge", ch, strike.em);
    RequireRange(g.top, -128, 127, "top edge", ch, strike.em);
    RequireRange(g.width, 0, 255, "width", ch, strike.em);
    RequireRange(g.height, 0, 255, "height", ch, strike.em);
    return g;
}

// The cell as the platform derives it from a TrueType face: the Windows ascent and descent scaled to
// the em, and an external leading for whatever line gap the cell does not already hold.
Strike StrikeMetrics(FT_Face face, int em) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (!os2 || !hhea) throw std::runtime_error("face lacks its OS/2 or hhea table");
    const int upem = face->units_per_EM;
    if (upem <= 0) throw std::runtime_error("face has no units per em");
    const long winHeight = long(os2->usWinAscent) + os2->usWinDescent;
    const long gap = hhea->Line_Gap - (winHeight - (hhea->Ascender - hhea->Descender));
    Strike s;
    s.em = em;
    s.weight = os2->usWeightClass;
    s.ascent = Scale(os2->usWinAscent, em, upem);
    s.descent = Scale(os2->usWinDescent, em, upem);
    s.externalLeading = Scale(std::max(0L, gap), em, upem);
    s.averageWidth = Scale(std::max<long>(0, os2->xAvgCharWidth), em, upem);
    return s;
}

// The characters a strike carries; every other one is drawn as the default character.
struct Charset {
    std::optional<std::string> only;  // all when empty
    bool Has(int ch) const {
        return !only || ch == kDefaultChar || only->find(static_cast<char>(ch)) != std::string::npos;
    }
};

Strike RenderStrike(FT_Face face, int em, const Charset& charset) {
    Check(FT_Set_Pixel_Sizes(face, 0, em), "setting size " + std::to_string(em));
    Strike s = StrikeMetrics(face, em);
    for (int ch = kFirstChar; ch <= kLastChar; ++ch) {
        const bool present = Covered(ch) && charset.Has(ch) && FT_Get_Char_Index(face, ch) != 0;
        if (!present && ch == kDefaultChar) throw std::runtime_error("face lacks the default character");
        s.glyphs.push_back(present ? RenderGlyph(face, ch, s) : Glyph{});
        if (!present) s.glyphs.back().sameAs = kDefaultChar;
    }
    const Glyph fallback = s.glyphs[kDefaultChar - kFirstChar];
    for (Glyph& g : s.glyphs) {
        if (g.sameAs < 0) continue;
        g = fallback;
        g.sameAs = kDefaultChar;
    }
    return s;
}

// captions: the charset of the strikes above the window font's size.
std::vector<Strike> RenderFace(FT_Library library, const char* path, std::span<const int> ems,
                               const Charset& captions = {}) {
    FT_Face face = nullptr;
    Check(FT_New_Face(library, path, 0, &face), std::string("opening ") + path);
    std::vector<Strike> strikes;
    try {
        for (int em : ems) strikes.push_back(RenderStrike(face, em, em > kWindowFontEm ? captions : Charset{}));
    } catch (...) {
        FT_Done_Face(face);
        throw;
    }
    FT_Done_Face(face);
    return strikes;
}

class Writer {
public:
    void U8(int v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
    void U16(int v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(int(v & 0xFFFF));
        U16(int(v >> 16));
    }
    void Bytes(const std::vector<std::uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The glyph table and bit area of one strike; returns the bit area's length.
std::uint32_t WriteGlyphs(Writer& out, const Strike& s) {
    std::vector<std::uint32_t> offsets(s.glyphs.size());
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < s.glyphs.size(); ++i) {
        const Glyph& g = s.glyphs[i];
        offsets[i] = g.sameAs >= 0 ? offsets[g.sameAs - kFirstChar] : length;
        if (g.sameAs < 0) length += static_cast<std::uint32_t>(g.rows.size());
    }
    for (std::size_t i = 0; i < s.glyphs.size(); ++i) {
        const Glyph& g = s.glyphs[i];
        for (int field : {g.advance, g.left, g.top, g.width, g.height, 0}) out.U8(field);
        out.U32(offsets[i]);
    }
    for (const Glyph& g : s.glyphs)
        if (g.sameAs < 0) out.Bytes(g.rows);
    return length;
}

std::vector<std::uint8_t> Serialise(const std::vector<Strike>& strikes) {
    Writer out;
    for (auto b : formats::fontres::kMagic) out.U8(b);
    out.U16(formats::fontres::kVersion);
    out.U16(static_cast<int>(strikes.size()));
    out.U32(0);  // total size, patched at the end
    const std::size_t records = out.Size();
    for (const Strike& s : strikes) {
        for (int field : {s.em, s.weight, s.ascent, s.descent, s.externalLeading, s.averageWidth})
            out.U16(field);
        for (int field : {kFirstChar, kLastChar, kDefaultChar, 0}) out.U8(field);
        for (int i = 0; i < 3; ++i) out.U32(0);  // glyph table and bit area, patched below
    }
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        const std::size_t record = records + i * formats::fontres::kStrikeRecordSize;
        const auto table = static_cast<std::uint32_t>(out.Size());
        const auto bits =
            table + static_cast<std::uint32_t>(strikes[i].glyphs.size() * formats::fontres::kGlyphRecordSize);
        const std::uint32_t length = WriteGlyphs(out, strikes[i]);
        out.PatchU32(record + 16, table);
        out.PatchU32(record + 20, bits);
        out.PatchU32(record + 24, length);
    }
    out.PatchU32(8, static_cast<std::uint32_t>(out.Size()));
    return out.Data();
}

void WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error(std::string("cannot write ") + path);
}

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) throw std::runtime_error(std::string("cannot read ") + path);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const bool withCaptions = argc == 6 && std::string(argv[4]) == "--captions";
    if (argc != 4 && !withCaptions) {
        std::fprintf(stderr, "usage: fontc OUT.bin REGULAR.ttf BOLD.ttf [--captions FILE]\n");
        return 2;
    }
    FT_Library library = nullptr;
    try {
        Check(FT_Init_FreeType(&library), "starting FreeType");
        const Charset captions = withCaptions ? Charset{ReadFile(argv[5])} : Charset{};
        std::vector<Strike> strikes = RenderFace(library, argv[2], kRegularEms);
        for (Strike& s : RenderFace(library, argv[3], kBoldEms, captions)) strikes.push_back(std::move(s));
        WriteFile(argv[1], Serialise(strikes));
        FT_Done_FreeType(library);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontc: %s\n", e.what());
        if (library) FT_Done_FreeType(library);
        return 1;
    }
}

// Rasterising faces into the strikes of the bitmap-font resource (layout in win/FontResource.cpp).
#include "tools/fontc/FontCompiler.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include "formats/FontStrikes.h"
#include "win/Text.h"

namespace fontc {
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
// Bold strikes larger than this carry just the caption characters when a caption list is given;
// see CharsetFor.
constexpr int kWindowFontEm = 19;

// False for U+007F to U+009F, the delete and C1 control codes, which therefore take the default
// character's glyph whatever the face holds.
bool Covered(char32_t ch) { return ch <= 0x7E || ch >= 0xA0; }

// One character's bitmap and placement in pixels: left counts from the pen position, top downwards
// from the top of the cell. A glyph without ink, such as a space, keeps zero for all but its
// advance.
struct Glyph {
    int advance = 0, left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> rows;  // packed, each row starting on a byte
    // Negative means that the glyph has a bitmap of its own.
    int sameAs = -1;                 // a character whose glyph this one reuses
};

// One face at one pixel size. The glyphs vector is indexed by character minus kFirstChar, so it
// must hold an entry for every code in that range, even those the face lacks.
struct Strike {
    int em = 0, weight = 0, ascent = 0, descent = 0, externalLeading = 0, averageWidth = 0;
    std::vector<Glyph> glyphs;                     // kFirstChar..kLastChar
    std::vector<std::pair<char32_t, Glyph>> wide;  // ascending, beyond U+00FF
};

void Check(FT_Error error, const std::string& what) {
    if (error) throw std::runtime_error(what + " failed (FreeType error " + std::to_string(error) + ")");
}

std::string CodeName(char32_t ch) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(ch));
    return name;
}

// Adding half the divisor before dividing rounds to nearest: 1854 units at em 19 with 2048 units
// per em give (70452 + 2048) / 4096 = 17. Negative input would round wrongly, so callers clamp
// values that may drop below zero.
int Scale(long fontUnits, int em, int unitsPerEm) {
    return static_cast<int>((fontUnits * em * 2 + unitsPerEm) / (2 * unitsPerEm));  // rounded, >= 0
}

// FreeType and the faces it opened, closed together.
class Library {
public:
    Library() { Check(FT_Init_FreeType(&library_), "starting FreeType"); }
    // The faces go first, because FT_Done_FreeType destroys whatever the library still owns and
    // would leave these handles dangling.
    ~Library() {
        for (FT_Face face : faces_) FT_Done_Face(face);
        FT_Done_FreeType(library_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // The returned face stays owned by this object: callers must neither close it nor use it after
    // the Library is gone.
    FT_Face Open(const std::string& path) {
        FT_Face face = nullptr;
        Check(FT_New_Face(library_, path.c_str(), 0, &face), "opening " + path);
        faces_.push_back(face);
        return face;
    }

private:
    FT_Library library_ = nullptr;
    std::vector<FT_Face> faces_;
};

// A face and the faces that supply what it lacks.
struct FaceChain {
    // In order of preference, the primary face first; RenderStrike takes the cell metrics from the
    // front one.
    std::vector<FT_Face> faces;
    // FreeType returns index 0 for a character the face has no glyph for, so the first face with a
    // real glyph wins. Null means that none has it.
    FT_Face For(char32_t ch) const {
        for (FT_Face face : faces)
            if (FT_Get_Char_Index(face, ch) != 0) return face;
        return nullptr;
    }
};

FaceChain OpenChain(Library& library, const std::string& primary, const std::vector<std::string>& fallbacks) {
    FaceChain chain;
    chain.faces.push_back(library.Open(primary));
    for (const std::string& path : fallbacks) chain.faces.push_back(library.Open(path));
    return chain;
}

// Ink bits of a rendered monochrome bitmap, trimmed to their bounding box.
class InkBox {
public:
    // Keeps a reference to the bitmap, so the glyph slot must not be loaded again while this
    // object is in use.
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
    // Shifts the ink so that its first column lands on the top bit of a byte. A box 9 pixels wide
    // takes 2 bytes per row, the last 7 bits staying zero.
    std::vector<std::uint8_t> Pack() const {
        const int stride = (Width() + 7) / 8;
        std::vector<std::uint8_t> out(std::size_t(stride) * Height());
        for (int r = 0; r < Height(); ++r)
            for (int c = 0; c < Width(); ++c)
                if (Ink(r0_ + r, c0_ + c)) out[r * stride + c / 8] |= 0x80 >> (c % 8);
        return out;
    }

private:
    // The leftmost pixel is the highest bit of its byte. Rows are found by a pitch that must not
    // be negative, which RenderGlyph checks before it builds an InkBox.
    bool Ink(int r, int c) const { return bitmap_.buffer[r * bitmap_.pitch + c / 8] & (0x80 >> (c % 8)); }
    void Extend(int r, int c) {
        r0_ = std::min(r0_, r);
        r1_ = std::max(r1_, r);
        c0_ = std::min(c0_, c);
        c1_ = std::max(c1_, c);
    }
    const FT_Bitmap& bitmap_;
    // The starting bounds are inverted, so the first ink pixel sets all four, and a bitmap without
    // ink still has r1_ below r0_, which Empty tests.
    int r0_ = 1 << 30, r1_ = -1, c0_ = 1 << 30, c1_ = -1;
};

// Glyph fields are stored as single bytes and Writer::U8 drops the higher bits, so an oversized
// value has to stop the build here instead of wrapping silently.
void RequireRange(int value, int low, int high, const char* what, char32_t ch, int em) {
    if (value < low || value > high)
        throw std::runtime_error(std::string(what) + " of character " + CodeName(ch) + " at em " +
                                 std::to_string(em) + " does not fit the resource format");
}

// The face must already be set to the strike's size, and the strike's ascent must be known.
// FreeType reuses the face's one glyph slot at the next load, so the pixels are packed into the
// Glyph before returning.
Glyph RenderGlyph(FT_Face face, char32_t ch, const Strike& strike) {
    Check(FT_Load_Char(face, ch, FT_LOAD_TARGET_MONO), "loading character " + CodeName(ch));
    Check(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), "rendering character " + CodeName(ch));
    const FT_GlyphSlot slot = face->glyph;
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO || slot->bitmap.pitch < 0)
        throw std::runtime_error("unexpected bitmap layout for character " + CodeName(ch));
    const InkBox ink(slot->bitmap);
    Glyph g;
    // The advance is in 64ths of a pixel: 704 gives (704 + 32) >> 6 = 11.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);  // hinted: already whole pixels
    g.width = ink.Width();
    g.height = ink.Height();
    if (!ink.Empty()) {
        g.left = slot->bitmap_left + ink.Col0();
        // bitmap_top counts upwards from the baseline, while top counts downwards from the cell's
        // top. With ascent 17, bitmap_top 12 and no blank rows above the ink, top is 5.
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
// the em, and an external leading for whatever line gap the cell does not already hold. Characters
// from fallback faces sit on this cell's baseline.
Strike StrikeMetrics(FT_Face face, int em) {
    // These tables belong to the face and are not freed here; the pointer is null when the face
    // has no such table.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (!os2 || !hhea) throw std::runtime_error("face lacks its OS/2 or hhea table");
    const int upem = face->units_per_EM;
    if (upem <= 0) throw std::runtime_error("face has no units per em");
    const long winHeight = long(os2->usWinAscent) + os2->usWinDescent;
    // The hhea descender is normally negative, so subtracting it adds its depth. With a line gap
    // of 67 and an hhea height of 2288, a Windows height of 2288 leaves 67, but one of 2400 leaves
    // -45, which is clamped to 0 below.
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

// The characters one strike carries; every other one is drawn as the default character.
struct Charset {
    std::optional<std::set<char32_t>> only;  // all of Latin-1 when empty
    std::set<char32_t> wide;                 // beyond Latin-1
    // The default character is carried even if the list omits it, since the other glyphs fall back
    // to it. RenderStrike asks this just for Latin-1; wide characters have their own set.
    bool Has(char32_t ch) const { return !only || ch == kDefaultChar || only->contains(ch); }
};

Strike RenderStrike(const FaceChain& chain, int em, const Charset& charset) {
    // Faces are shared by all strikes of a chain and keep their last size, so fallbacks as well as
    // the primary need setting before any glyph is loaded.
    for (FT_Face face : chain.faces)
        Check(FT_Set_Pixel_Sizes(face, 0, em), "setting size " + std::to_string(em));
    Strike s = StrikeMetrics(chain.faces.front(), em);
    for (int ch = kFirstChar; ch <= kLastChar; ++ch) {
        FT_Face face = Covered(ch) && charset.Has(ch) ? chain.For(ch) : nullptr;
        if (!face && ch == kDefaultChar) throw std::runtime_error("face lacks the default character");
        s.glyphs.push_back(face ? RenderGlyph(face, ch, s) : Glyph{});
        // Marks a placeholder to be filled after the loop, because characters below '?' are
        // visited before its glyph exists.
        if (!face) s.glyphs.back().sameAs = kDefaultChar;
    }
    const Glyph fallback = s.glyphs[kDefaultChar - kFirstChar];
    for (Glyph& g : s.glyphs) {
        if (g.sameAs < 0) continue;
        g = fallback;
        // The copy has just overwritten the mark with the fallback's -1, so it is set again;
        // without it WriteGlyphs would store the same bitmap once more.
        g.sameAs = kDefaultChar;
    }
    for (char32_t ch : charset.wide) {
        FT_Face face = chain.For(ch);
        if (!face) throw std::runtime_error(CodeName(ch) + " is in none of the faces");
        s.wide.emplace_back(ch, RenderGlyph(face, ch, s));
    }
    return s;
}

// Large bold strikes are kept small: with captions given, bold 29 holds the caption characters and
// '?', while bold 19 and the regular sizes hold all of Latin-1 plus the wide characters of both
// lists.
Charset CharsetFor(int em, bool bold, const Characters& characters) {
    Charset charset;
    auto addWide = [&](const std::u32string& text) {
        for (char32_t ch : text)
            if (ch > kLastChar) charset.wide.insert(ch);
    };
    if (bold && em > kWindowFontEm && characters.captions) {
        charset.only.emplace(characters.captions->begin(), characters.captions->end());
        addWide(*characters.captions);
    } else {
        addWide(characters.texts);
        if (characters.captions) addWide(*characters.captions);
    }
    return charset;
}

// Collects the resource in memory, low byte first whatever the host's byte order.
class Writer {
public:
    // Keeps the low 8 bits, so a left edge of -1 is stored as 0xFF in two's complement.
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
    // Overwrites four bytes that must already have been written; it does not extend the buffer.
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::size_t Size() const { return bytes_.size(); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Ten bytes: six single-byte fields, the last one zero, then the offset, which counts from the
// start of the strike's bit area.
void WriteGlyphRecord(Writer& out, const Glyph& g, std::uint32_t offset) {
    for (int field : {g.advance, g.left, g.top, g.width, g.height, 0}) out.U8(field);
    out.U32(offset);
}

// The table, bits and wideTable members are positions from the start of the resource; length is
// the bit area's size in bytes and wideCount a number of entries.
struct StrikeOffsets {
    std::uint32_t table, bits, length, wideTable, wideCount;
};

// The glyph tables and bit area of one strike.
StrikeOffsets WriteGlyphs(Writer& out, const Strike& s) {
    std::vector<std::uint32_t> offsets(s.glyphs.size());
    // Bitmap sizes are added up before anything is written, because the records come ahead of the
    // bits they point to. A 9x12 bitmap adds 2 * 12 = 24 bytes.
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < s.glyphs.size(); ++i) {
        const Glyph& g = s.glyphs[i];
        offsets[i] = g.sameAs >= 0 ? offsets[g.sameAs - kFirstChar] : length;
        if (g.sameAs < 0) length += static_cast<std::uint32_t>(g.rows.size());
    }
    StrikeOffsets at{};
    at.table = static_cast<std::uint32_t>(out.Size());
    for (std::size_t i = 0; i < s.glyphs.size(); ++i) WriteGlyphRecord(out, s.glyphs[i], offsets[i]);
    at.wideTable = static_cast<std::uint32_t>(out.Size());
    at.wideCount = static_cast<std::uint32_t>(s.wide.size());
    // Wide bitmaps follow the Latin-1 ones in the same bit area, so their offsets carry on from
    // its length.
    std::uint32_t wideOffset = length;
    for (const auto& [ch, g] : s.wide) {
        out.U32(ch);
        WriteGlyphRecord(out, g, wideOffset);
        wideOffset += static_cast<std::uint32_t>(g.rows.size());
    }
    // From here the bitmaps must go out in exactly the order in which the offsets were counted,
    // Latin-1 first and then wide.
    at.bits = static_cast<std::uint32_t>(out.Size());
    for (const Glyph& g : s.glyphs)
        if (g.sameAs < 0) out.Bytes(g.rows);
    for (const auto& [ch, g] : s.wide) out.Bytes(g.rows);
    at.length = wideOffset;
    return at;
}

// Writes the header and all strike records first, with zeros for positions not yet known, then
// appends the glyph data strike by strike and patches the records.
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
        // With these four bytes the record's fixed part is 6 * 2 + 4 = 16 bytes long, which is why
        // patching starts at 16. Five 32-bit values bring it to 36, and kStrikeRecordSize has to
        // agree.
        for (int field : {kFirstChar, kLastChar, kDefaultChar, 0}) out.U8(field);
        for (int i = 0; i < 5; ++i) out.U32(0);  // glyph tables and bit area, patched below
    }
    for (std::size_t i = 0; i < strikes.size(); ++i) {
        const std::size_t record = records + i * formats::fontres::kStrikeRecordSize;
        const StrikeOffsets at = WriteGlyphs(out, strikes[i]);
        out.PatchU32(record + 16, at.table);
        out.PatchU32(record + 20, at.bits);
        out.PatchU32(record + 24, at.length);
        out.PatchU32(record + 28, at.wideTable);
        out.PatchU32(record + 32, at.wideCount);
    }
    // The size field sits behind the magic and two 16-bit values, so position 8 holds for a magic
    // of four bytes.
    out.PatchU32(8, static_cast<std::uint32_t>(out.Size()));
    return out.Take();
}

// FreeType leaves either name null when the font does not supply it.
std::string FaceName(FT_Face face) {
    std::string name = face->family_name ? face->family_name : "?";
    if (face->style_name) name += std::string(" ") + face->style_name;
    return name;
}

}  // namespace

Sizes LauncherSizes() {
    return {{std::begin(kRegularEms), std::end(kRegularEms)}, {std::begin(kBoldEms), std::end(kBoldEms)}};
}

std::vector<std::uint8_t> CompileStrikes(const Faces& faces, const Characters& characters,
                                         const Sizes& sizes) {
    // Declared before the chains, which merely borrow its faces. The strikes own their pixels, so
    // Serialise needs no face.
    Library library;
    const FaceChain regular = OpenChain(library, faces.regular, faces.fallbacks);
    const FaceChain bold = OpenChain(library, faces.bold, faces.fallbacks);
    std::vector<Strike> strikes;
    for (int em : sizes.regular)
        strikes.push_back(RenderStrike(regular, em, CharsetFor(em, false, characters)));
    for (int em : sizes.bold) strikes.push_back(RenderStrike(bold, em, CharsetFor(em, true, characters)));
    return Serialise(strikes);
}

// Looks in the bold face and its fallbacks, and reports a character once however often the text
// repeats it, in order of first appearance.
std::vector<char32_t> MissingCharacters(const Faces& faces, const std::u32string& text) {
    Library library;
    const FaceChain bold = OpenChain(library, faces.bold, faces.fallbacks);
    std::vector<char32_t> missing;
    for (char32_t ch : text)
        if (!bold.For(ch) && std::ranges::find(missing, ch) == missing.end()) missing.push_back(ch);
    return missing;
}

std::string FaceNames(const Faces& faces) {
    Library library;
    const FaceChain bold = OpenChain(library, faces.bold, faces.fallbacks);
    std::string names;
    for (FT_Face face : bold.faces) names += (names.empty() ? "" : " or ") + FaceName(face);
    return names;
}

std::u32string CodePoints(const std::string& utf8) {
    std::u32string out;
    // The loop has no step of its own: it ends because NextCharacter moves the position forward.
    for (std::size_t at = 0; at < utf8.size();) out += win::NextCharacter(utf8, at);
    return out;
}

// Splits at the first '=', so a value may contain more of them. A repeated captions or texts line
// replaces the earlier one, while fallback lines add up in order. Blank lines are skipped.
CharactersFile ParseCharactersFile(const std::string& text) {
    CharactersFile file;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        const std::string key = line.substr(0, equals),
                          value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "captions")
            file.characters.captions = CodePoints(value);
        else if (key == "texts")
            file.characters.texts = CodePoints(value);
        else if (key == "fallback")
            file.fallbacks.push_back(value);
        else if (!line.empty())
            throw std::runtime_error("characters file: unknown line '" + line + "'");
    }
    return file;
}

// The counterpart of ParseCharactersFile. Values are written unescaped, so none may contain a
// newline. The captions line is written even when empty, and reads back as a list that is present
// but empty, which is not the same as having no list.
std::string CharactersFileText(const std::string& captions, const std::string& texts,
                               const std::vector<std::string>& fallbacks) {
    std::string out = "captions=" + captions + "\ntexts=" + texts + "\n";
    for (const std::string& path : fallbacks) out += "fallback=" + path + "\n";
    return out;
}

}  // namespace fontc

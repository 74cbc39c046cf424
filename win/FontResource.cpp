// Reader of the bitmap-font resource written by tools/fontc. It checks every offset and length before
// use, so a damaged resource is reported as std::runtime_error and never read out of bounds.
//
// Layout. Integers are little-endian; offsets count bytes from the start of the resource.
//
//   Header, 12 bytes
//     0  char[4] magic "BFNT"
//     4  u16     version (2)
//     6  u16     number of strikes N (1 to 64)
//     8  u32     size of the whole resource in bytes
//   Strike records, N x 36 bytes from offset 12; one strike is one face at one pixel size
//     0  u16 em: character height in pixels (the cell height less the internal leading)
//     2  u16 weight (400 regular, 700 bold)
//     4  u16 ascent   6 u16 descent: the cell above and below the baseline, in pixels
//     8  u16 external leading   10 u16 average character width
//    12  u8  first character   13 u8 last character
//    14  u8  default character, drawn for every byte outside first..last   15 u8 reserved
//    16  u32 offset of the glyph table: one record per character first..last
//    20  u32 offset of the strike's bit area   24 u32 its length in bytes
//    28  u32 offset of the wide glyph table   32 u32 its number of records (0 to 65536)
//   Glyph records, 10 bytes
//     0  u8 advance in pixels
//     1  i8 left   2 i8 top: the bitmap box's corner relative to the top-left corner of the cell
//     3  u8 width  4 u8 height of the box   5 u8 reserved
//     6  u32 offset of the glyph's rows within the strike's bit area
//   Wide glyph records, 14 bytes, in ascending order of code point: the characters beyond U+00FF the
//   strike carries (those of the launcher's captions)
//     0  u32 code point   4 a glyph record as above
//   Bits: height rows of ceil(width / 8) bytes each, the most significant bit leftmost; a set bit is
//   ink. Glyphs may share rows: characters the face lacks point at the default character's.
#include "win/FontResource.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace win {

namespace {

[[noreturn]] void Damaged(const std::string& what) {
    throw std::runtime_error("damaged font resource: " + what);
}

// Bounds-checked little-endian reads.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Size() const { return data_.size(); }
    bool Holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= data_.size() && length <= data_.size() - offset;
    }
    void Require(std::uint64_t offset, std::uint64_t length, const char* what) const {
        if (!Holds(offset, length)) Damaged(std::string(what) + " lies outside the resource");
    }
    std::uint8_t U8(std::uint64_t offset) const {
        Require(offset, 1, "a field");
        return data_[offset];
    }
    std::uint16_t U16(std::uint64_t offset) const {
        Require(offset, 2, "a field");
        return Le16(At(offset));
    }
    std::uint32_t U32(std::uint64_t offset) const {
        Require(offset, 4, "a field");
        return Le32(At(offset));
    }
    static std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
    static std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (std::uint32_t(Le16(p + 2)) << 16); }
    const std::uint8_t* At(std::uint64_t offset) const { return data_.data() + offset; }

private:
    std::span<const std::uint8_t> data_;
};

void CheckHeader(const ByteReader& in) {
    if (in.Size() < formats::fontres::kHeaderSize) Damaged("shorter than its header");
    for (std::size_t i = 0; i < formats::fontres::kMagic.size(); ++i)
        if (in.U8(i) != formats::fontres::kMagic[i]) Damaged("bad magic");
    if (in.U16(4) != formats::fontres::kVersion) Damaged("unsupported version " + std::to_string(in.U16(4)));
    if (in.U32(8) != in.Size())
        Damaged("size field says " + std::to_string(in.U32(8)) + " bytes, resource has " +
                std::to_string(in.Size()));
}

struct StrikeRecord {
    int em, weight, ascent, descent, externalLeading, averageWidth;
    int first, last, defaultChar;
    std::uint32_t glyphTable, bits, bitsLength, wideTable, wideCount;
};

StrikeRecord ReadStrikeRecord(const ByteReader& in, std::uint64_t at) {
    in.Require(at, formats::fontres::kStrikeRecordSize, "a strike record");
    StrikeRecord r{in.U16(at),      in.U16(at + 2),  in.U16(at + 4),  in.U16(at + 6), in.U16(at + 8),
                   in.U16(at + 10), in.U8(at + 12),  in.U8(at + 13),  in.U8(at + 14), in.U32(at + 16),
                   in.U32(at + 20), in.U32(at + 24), in.U32(at + 28), in.U32(at + 32)};
    if (r.em == 0 || r.ascent + r.descent == 0) Damaged("a strike has no height");
    if (r.first > r.last) Damaged("a strike's character range is empty");
    if (r.defaultChar < r.first || r.defaultChar > r.last)
        Damaged("a strike's default character is outside its range");
    in.Require(r.glyphTable, std::uint64_t(r.last - r.first + 1) * formats::fontres::kGlyphRecordSize,
               "a glyph table");
    in.Require(r.bits, r.bitsLength, "a bit area");
    if (r.wideCount > formats::fontres::kMaxWideGlyphs) Damaged("a strike has too many wide glyphs");
    in.Require(r.wideTable, std::uint64_t(r.wideCount) * formats::fontres::kWideGlyphRecordSize,
               "a wide glyph table");
    return r;
}

BitmapGlyph ReadGlyph(const ByteReader& in, std::uint64_t at, const StrikeRecord& strike) {
    in.Require(at, formats::fontres::kGlyphRecordSize, "a glyph record");
    const std::uint8_t* record = in.At(at);
    BitmapGlyph g;
    g.advance = record[0];
    g.left = static_cast<std::int8_t>(record[1]);  // NOLINT(bugprone-signed-char-misuse): signed
    g.top = static_cast<std::int8_t>(record[2]);   // NOLINT(bugprone-signed-char-misuse): signed
    g.width = record[3];
    g.height = record[4];
    g.stride = (g.width + 7) / 8;
    const std::uint32_t offset = ByteReader::Le32(record + 6);
    const std::uint64_t length = std::uint64_t(g.stride) * g.height;
    if (offset > strike.bitsLength || length > strike.bitsLength - offset)
        Damaged("a glyph's bits lie outside its strike's bit area");
    g.bits = in.At(std::uint64_t(strike.bits) + offset);
    return g;
}

TEXTMETRIC MetricsOf(const StrikeRecord& r, const std::array<BitmapGlyph, 256>& glyphs) {
    TEXTMETRIC tm;
    tm.tmAscent = r.ascent;
    tm.tmDescent = r.descent;
    tm.tmHeight = r.ascent + r.descent;
    tm.tmInternalLeading = tm.tmHeight - r.em;
    tm.tmExternalLeading = r.externalLeading;
    tm.tmAveCharWidth = r.averageWidth;
    for (int ch = r.first; ch <= r.last; ++ch)
        tm.tmMaxCharWidth = std::max<LONG>(tm.tmMaxCharWidth, glyphs[ch].advance);
    tm.tmWeight = r.weight;
    tm.tmFirstChar = BYTE(r.first);
    tm.tmLastChar = BYTE(r.last);
    tm.tmDefaultChar = BYTE(r.defaultChar);
    tm.tmCharSet = ANSI_CHARSET;
    return tm;
}

// Every glyph's rows lie in its strike's bit area. The table itself was checked with its record.
bool GlyphBitsInside(const std::uint8_t* g, const StrikeRecord& r) {
    const std::uint64_t length = std::uint64_t((g[3] + 7) / 8) * g[4];
    const std::uint32_t offset = ByteReader::Le32(g + 6);
    return offset <= r.bitsLength && length <= r.bitsLength - offset;
}

void CheckGlyphRecordBits(const std::uint8_t* g, const StrikeRecord& r) {
    if (!GlyphBitsInside(g, r)) Damaged("a glyph's bits lie outside its strike's bit area");
}

// The wide glyphs come in ascending order of code point, each beyond U+00FF.
void CheckWideGlyphs(const ByteReader& in, const StrikeRecord& r) {
    std::uint32_t previous = 0xFF;
    for (std::uint32_t i = 0; i < r.wideCount; ++i) {
        const std::uint64_t at = r.wideTable + std::uint64_t(i) * formats::fontres::kWideGlyphRecordSize;
        const std::uint32_t code = in.U32(at);
        if (code <= previous || code > 0x10FFFF) Damaged("the wide glyphs are out of order");
        previous = code;
        CheckGlyphRecordBits(in.At(at + 4), r);
    }
}

void CheckGlyphBits(const ByteReader& in, const StrikeRecord& r) {
    const std::uint8_t* g = in.At(r.glyphTable);
    bool inside = true;
    for (int ch = r.first; ch <= r.last; ++ch, g += formats::fontres::kGlyphRecordSize)
        inside = GlyphBitsInside(g, r) && inside;
    if (!inside) Damaged("a glyph's bits lie outside its strike's bit area");
    CheckWideGlyphs(in, r);
}

BitmapStrike ReadStrike(const ByteReader& in, std::uint64_t at) {
    const StrikeRecord r = ReadStrikeRecord(in, at);
    std::array<BitmapGlyph, 256> glyphs;
    for (int ch = r.first; ch <= r.last; ++ch)
        glyphs[ch] =
            ReadGlyph(in, r.glyphTable + std::uint64_t(ch - r.first) * formats::fontres::kGlyphRecordSize, r);
    for (int ch = 0; ch < 256; ++ch)
        if (ch < r.first || ch > r.last) glyphs[ch] = glyphs[r.defaultChar];
    std::vector<WideGlyph> wide;
    wide.reserve(r.wideCount);
    for (std::uint32_t i = 0; i < r.wideCount; ++i) {
        const std::uint64_t record = r.wideTable + std::uint64_t(i) * formats::fontres::kWideGlyphRecordSize;
        wide.push_back({char32_t(in.U32(record)), ReadGlyph(in, record + 4, r)});
    }
    return BitmapStrike(MetricsOf(r, glyphs), r.em, glyphs, std::move(wide));
}

}  // namespace

FontFamily ParseFontResource(std::span<const std::uint8_t> data) {
    const ByteReader in(data);
    CheckHeader(in);
    const std::size_t count = in.U16(6);
    if (count == 0 || count > formats::fontres::kMaxStrikes) Damaged(std::to_string(count) + " strikes");
    std::vector<FontFamily::StrikeEntry> strikes;
    strikes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t at = formats::fontres::kHeaderSize + i * formats::fontres::kStrikeRecordSize;
        const StrikeRecord r = ReadStrikeRecord(in, at);
        CheckGlyphBits(in, r);
        strikes.push_back({at, r.em, r.ascent + r.descent, r.weight >= 600});
    }
    return FontFamily(data, std::move(strikes));
}

FontFamily::FontFamily(std::span<const std::uint8_t> resource, std::vector<StrikeEntry> strikes)
    : resource_(resource), strikes_(std::move(strikes)), decoded_(strikes_.size()) {
    if (strikes_.empty()) throw std::invalid_argument("a font family needs at least one strike");
}

const BitmapStrike& FontFamily::Strike(std::size_t i) const {
    if (!decoded_.at(i))
        decoded_[i] = std::make_unique<BitmapStrike>(ReadStrike(ByteReader(resource_), strikes_[i].record));
    return *decoded_[i];
}

}  // namespace win

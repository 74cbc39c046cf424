// Damaged font resources are refused with a clear exception, never read out of bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "win/FontResource.h"
#include "win/Resources.h"

namespace win {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the font resource built into the test program as a known good input, damages copies of it
// and checks how ParseFontResource reacts. The tests patch or cut a private copy, so one case
// cannot affect the next. ExpectRejected wants a std::runtime_error whose text names a damaged
// font resource, while the byte-flipping test also accepts a successful parse and then draws with
// the result. Offsets are worked out from the size constants of the format and from the resource's
// own fields.
Bytes EmbeddedFont() {
    const auto data = FindResource("FONT", "SANS");
    if (!data) throw std::runtime_error("the test binary lacks FONT SANS");
    return {data->begin(), data->end()};
}

// Reads four bytes, lowest first. The last byte is widened to unsigned before the shift, since
// 0x80 or more shifted by 24 would not fit an int.
std::uint32_t ReadU32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
// Overwrites width bytes, lowest first, and drops higher bits of value. The vector never grows, so
// at + width must lie within it.
void Put(Bytes& b, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offsets into the resource (see win/FontResource.cpp for its layout).
constexpr std::size_t kFirstStrike = formats::fontres::kHeaderSize;
constexpr std::size_t kSecondStrike = kFirstStrike + formats::fontres::kStrikeRecordSize;
std::size_t FirstGlyphOf(const Bytes& b, std::size_t strike) { return ReadU32(b, strike + 16); }

// Only std::runtime_error is caught here; an exception of another kind leaves the helper and fails
// the test.
void ExpectRejected(const Bytes& b, const std::string& what) {
    try {
        ParseFontResource(b);
        ADD_FAILURE() << what << ": accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("damaged font resource"), std::string::npos) << e.what();
    }
}

TEST(FontResource, TheCompiledResourceParses) {
    const Bytes font = EmbeddedFont();
    const FontFamily family = ParseFontResource(font);
    ASSERT_EQ(family.StrikeCount(), 14u);
    int bold = 0;
    for (std::size_t i = 0; i < family.StrikeCount(); ++i) bold += family.Strike(i).Bold();
    EXPECT_EQ(bold, 12);
}

TEST(FontResource, TruncationIsRejected) {
    const Bytes font = EmbeddedFont();
    // Tries lengths 0 to 400 one by one, then 1397, 2394 and so on, which keeps the run short.
    for (std::size_t length = 0; length < font.size(); length += length < 400 ? 1 : 997) {
        const Bytes cut(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(length));
        ExpectRejected(cut, "cut to " + std::to_string(length));
    }
    ExpectRejected(Bytes(font.begin(), font.end() - 1), "one byte short");
}

TEST(FontResource, BadFieldsAreRejected) {
    const Bytes font = EmbeddedFont();
    // The last glyph of the second strike: its bits end its bit area.
    const std::size_t glyph =
        FirstGlyphOf(font, kSecondStrike) + (0xFF - 0x20) * formats::fontres::kGlyphRecordSize;
    // Each case changes one field of the good resource. The glyph offset above skips 0xFF - 0x20 =
    // 223 records to reach the last one.
    const struct {
        const char* what;
        std::size_t at;
        std::uint64_t value;
        int width;
    } cases[] = {
        {"magic", 0, 'X', 1},
        {"version", 4, 3, 2},
        {"no strikes", 6, 0, 2},
        {"too many strikes", 6, 65, 2},
        {"size field", 8, font.size() + 1, 4},
        {"em 0", kSecondStrike, 0, 2},
        {"first after last", kSecondStrike + 12, 0xFF, 1},
        {"default outside range", kSecondStrike + 14, 0x10, 1},
        {"glyph table past the end", kSecondStrike + 16, font.size() - 5, 4},
        {"glyph table offset wraps", kSecondStrike + 16, 0xFFFFFFFF, 4},
        {"bit area past the end", kSecondStrike + 20, font.size() - 2, 4},
        {"bit area too long", kSecondStrike + 24, font.size(), 4},
        {"glyph bits past its area", glyph + 6, 0xFFFFFFF0, 4},
        {"glyph taller than its bits", glyph + 4, 255, 1},
    };
    for (const auto& c : cases) {
        Bytes damaged = font;
        Put(damaged, c.at, c.value, c.width);
        ExpectRejected(damaged, c.what);
    }
}

// Whatever a single damaged byte in the tables does, parsing either refuses the resource or gives
// strikes that draw inside the surface.
TEST(FontResource, AnyDamagedTableByteIsSafe) {
    const Bytes font = EmbeddedFont();
    // The swept range ends 256 glyph records after the start of the second strike's table.
    const std::size_t tables = FirstGlyphOf(font, kSecondStrike) + 256 * formats::fontres::kGlyphRecordSize;
    for (std::size_t at = 0; at < tables; at += at < 200 ? 1 : 7) {
        Bytes damaged = font;
        // XOR with a nonzero constant changes the byte whatever it held, so each round really
        // tests a damaged copy.
        damaged[at] ^= 0xA5;
        try {
            const FontFamily family = ParseFontResource(damaged);
            // A damaged resource that still parses must also draw, as bad glyph data could
            // otherwise go unnoticed until then.
            Surface s(40, 30, test::kPaper);
            for (std::size_t i = 0; i < family.StrikeCount(); ++i)
                family.Strike(i).Draw(s, s.Bounds(), 2, 2, "Exit\xE9?", test::kInk);
        } catch (const std::runtime_error&) {
        }
    }
}

}  // namespace
}  // namespace win

// The menu's glyphs and the wordmark banner in a description's colours: the stock text colour gives
// the committed artwork byte for byte; another text colour moves every green to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "formats/Dib.h"
#include "tools/artgen/banner.h"
#include "tools/artgen/colour_space.h"
#include "tools/launcherc/Pictures.h"

namespace {

using artgen::Rgb;
using Bytes = std::vector<std::uint8_t>;

constexpr Rgb kStockWindow{255, 255, 250};
constexpr Rgb kNavy{26, 60, 140};

Bytes Committed(const char* name) {
    std::ifstream in(std::string(SETUP_SOURCE_DIR "/resources/art/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArtColours, TheStockTextColourKeepsTheCommittedArtwork) {
    const launcherc::GlyphFiles glyphs = launcherc::DrawGlyphs(artgen::kStockTextColour);
    EXPECT_EQ(glyphs.colours, Committed("glyphs.bmp"));
    EXPECT_EQ(glyphs.mask, Committed("glyphs-mask.bmp"));
    const launcherc::LayoutPicture banner = launcherc::DrawWordmarkBanner(
        artgen::kStockWordmark, artgen::kWordmarkFont, kStockWindow, artgen::kStockTextColour);
    EXPECT_EQ(banner.bmp, Committed("banner.bmp"));
}

// Every drawn pixel of the glyph strip: the flat glyph is a pale tint of the text colour, the lit
// glyph's darkest pixels are the text colour itself, and no pixel keeps the stock green's hue.
TEST(ArtColours, GlyphsTakeTheTextColour) {
    const formats::Dib strip = formats::ReadDib(launcherc::DrawGlyphs(kNavy).colours);
    const formats::Dib stock = formats::ReadDib(Committed("glyphs.bmp"));
    auto at = [](const formats::Dib& d, int x, int y) {
        const std::uint8_t* p = &d.pixels[(std::size_t(y) * d.width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    const artgen::Lab navy = artgen::ToLab(kNavy);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            if (at(stock, x, y) == Rgb{}) {
                EXPECT_EQ(at(strip, x, y), Rgb{}) << x << "," << y << ": masked out";
                continue;
            }
            const artgen::Lab lab = artgen::ToLab(at(strip, x, y));
            EXPECT_LT(std::abs(std::atan2(lab.b, lab.a) - std::atan2(navy.b, navy.a)), 0.35) << x << "," << y;
        }
    EXPECT_LT(artgen::DeltaE2000(at(strip, 2, 8), artgen::Recolour({214, 239, 214}, kNavy)), 0.5);
    EXPECT_LT(artgen::DeltaE2000(artgen::Recolour(artgen::kStockTextColour, kNavy), kNavy), 0.5);
}

TEST(ArtColours, TheWordmarkIsDrawnInTheTextColour) {
    const launcherc::LayoutPicture banner =
        launcherc::DrawWordmarkBanner("Acme", artgen::kWordmarkFont, {244, 248, 255}, kNavy);
    const formats::Dib dib = formats::ReadDib(banner.bmp);
    const formats::RGBQUAD word = dib.palette[15], window = dib.palette[1];
    EXPECT_LT(artgen::DeltaE2000({word.rgbRed, word.rgbGreen, word.rgbBlue}, kNavy), 1.5);
    EXPECT_EQ((Rgb{window.rgbRed, window.rgbGreen, window.rgbBlue}), (Rgb{244, 248, 255}));
    EXPECT_GT(std::count(dib.pixels.begin(), dib.pixels.end(), 15), 300)
        << "the word is drawn in that colour";
}

}  // namespace

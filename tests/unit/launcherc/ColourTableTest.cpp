// The colour table a picture is reduced to: the packager's flat brand colours (a banner teal, a yellow
// beside an orange, a pure blue) stay within CIEDE2000 1 of what was drawn, and the largest change
// among all of a picture's colours is reported, to be warned about past 2.3: the banner's fading bar
// stays within it, while a soft shadow, a strip of every hue and a photograph cannot be kept by 14
// entries. Each case prints what it reached.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "TestPictures.h"
#include "formats/Dib.h"
#include "tools/artgen/bmp_encode.h"
#include "tools/artgen/colour_space.h"
#include "tools/launcherc/Pictures.h"

namespace colourtest {
namespace {

struct Case {
    const char* name;
    std::function<RgbImage()> picture;
    std::vector<Rgb> brand;  // flat colours that must be kept
    bool keptWhole;          // every colour within the difference people notice
};

const Case kCases[] = {
    {"banner teal",
     [] {
         return TealBanner({10, 90, 100});
     },
     {{10, 90, 100}},
     true},
    {"yellow beside orange",
     [] {
         return YellowBesideOrange({250, 200, 40}, {240, 130, 20});
     },
     {{250, 200, 40}, {240, 130, 20}},
     false},
    {"pure blue block",
     [] {
         return BlueBlock({0, 0, 200});
     },
     {{0, 0, 200}},
     false},
    {"photograph", Photo, {}, false},
};

// The colour the layout picture shows where the picture first has the colour.
Rgb DrawnAs(const RgbImage& picture, const formats::Dib& made, Rgb colour) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.At(x, y) == colour) {
                const formats::RGBQUAD q = made.palette.at(made.pixels.at(std::size_t(y) * made.width + x));
                return {q.rgbRed, q.rgbGreen, q.rgbBlue};
            }
    ADD_FAILURE() << "the picture has no pixel of the colour";
    return {};
}

TEST(ColourTable, BrandColoursAreKeptAndTheLargestChangeIsReported) {
    for (const Case& c : kCases) {
        const RgbImage picture = c.picture();
        const launcherc::LayoutPicture made =
            launcherc::MakeLayoutPicture(launcherc::PictureFromBytes(artgen::EncodeRgbBmp(picture)), kWindow);
        const formats::Dib dib = formats::ReadDib(made.bmp);
        ASSERT_EQ(dib.width, picture.Width()) << c.name;
        for (Rgb brand : c.brand) {
            const Rgb drawn = DrawnAs(picture, dib, brand);
            const double difference = artgen::DeltaE2000(brand, drawn);
            std::printf("%-22s (%3d,%3d,%3d) drawn as (%3d,%3d,%3d): CIEDE2000 %.2f\n", c.name, brand.r,
                        brand.g, brand.b, drawn.r, drawn.g, drawn.b, difference);
            EXPECT_LE(difference, 1.0) << c.name;
        }
        const launcherc::ColourChange& largest = made.largestChange;
        std::printf("%-22s largest change (%d,%d,%d) to (%d,%d,%d): CIEDE2000 %.2f\n", c.name, largest.from.r,
                    largest.from.g, largest.from.b, largest.to.r, largest.to.g, largest.to.b,
                    largest.difference);
        EXPECT_EQ(largest.difference <= launcherc::kKeptColourDifference, c.keptWhole) << c.name;
        EXPECT_NEAR(artgen::DeltaE2000(largest.from, largest.to), largest.difference, 1e-9) << c.name;
    }
}

TEST(ColourTable, FewColoursAreKeptExactly) {
    RgbImage picture(30, 10, kWindow);
    const Rgb colours[] = {{10, 90, 100}, {250, 200, 40}, {0, 0, 200}};
    for (int x = 0; x < 30; ++x) picture.At(x, 5) = colours[x / 10];
    const launcherc::LayoutPicture made =
        launcherc::MakeLayoutPicture(launcherc::PictureFromBytes(artgen::EncodeRgbBmp(picture)), kWindow);
    const formats::Dib dib = formats::ReadDib(made.bmp);
    for (Rgb c : colours) EXPECT_EQ(DrawnAs(picture, dib, c), c);
    EXPECT_EQ(made.largestChange.difference, 0);
}

// Reference pairs from Sharma, Wu and Dalal, "The CIEDE2000 colour-difference formula" (2005).
TEST(ColourTable, DifferencesFollowTheCiede2000Formula) {
    struct Pair {
        artgen::Lab x, y;
        double expected;
    };
    const Pair pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                          {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
                          {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                          {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                          {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
                          {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082}};
    for (const Pair& p : pairs) EXPECT_NEAR(artgen::DeltaE2000(p.x, p.y), p.expected, 1e-4);
}

}  // namespace
}  // namespace colourtest

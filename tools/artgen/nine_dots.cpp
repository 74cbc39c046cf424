// Geometry and painting of the nine-dot pictures; see nine_dots.h.
//
// Coordinates are continuous: pixel (x, y) covers [x, x+1) x [y, y+1). The discs are defined in product
// picture coordinates and the lines in pressed picture coordinates (where they are drawn whole); a
// pressed pixel (x, y) lies on the product pixel (x + 1, y - 14), because the window places the pictures
// at (14, 69) and (13, 83).
#include "tools/artgen/nine_dots.h"

#include <array>
#include <cmath>
#include <optional>

#include "tools/artgen/noise.h"

namespace artgen {
namespace {

struct Point {
    double x, y;
};

constexpr int kPressedToProductX = 1, kPressedToProductY = -14;

const Rgb kBackground{255, 255, 250};
const Rgb kNearBackground{255, 255, 247};
const Rgb kBeige{226, 216, 199};
const Rgb kLightSpeckle{247, 247, 173};
const Rgb kDarkSpeckle{239, 239, 156};

// Entries 2-11, the same in both pictures: the pale yellows the disc rims blend through.
constexpr std::array<Rgb, 10> kRimColours{{{255, 255, 247},
                                           {255, 255, 231},
                                           {255, 255, 222},
                                           {255, 255, 214},
                                           {247, 247, 214},
                                           {247, 247, 206},
                                           {247, 247, 198},
                                           {247, 247, 189},
                                           {247, 247, 181},
                                           {247, 247, 173}}};

Palette PictureTable(Rgb e12, Rgb e13, Rgb e14, Rgb e15) {
    Palette p;
    p.entries[0] = {255, 255, 255};
    p.entries[1] = kBackground;
    for (size_t i = 0; i < kRimColours.size(); ++i) p.entries[2 + i] = kRimColours[i];
    p.entries[12] = e12;
    p.entries[13] = e13;
    p.entries[14] = e14;
    p.entries[15] = e15;
    return p;
}

const Palette kProductPalette =
    PictureTable({247, 247, 165}, {239, 239, 156}, {239, 239, 148}, {239, 239, 140});
const Palette kPressedPalette = PictureTable({239, 239, 156}, {239, 239, 148}, {239, 239, 140}, kBeige);

// --- Discs (product coordinates) ---------------------------------------------------------------------

// Centre pixels: top, upper left, upper right, left, centre, right, lower left, lower right, bottom.
constexpr std::array<std::array<int, 2>, 9> kDiscCentres{
    {{100, 26}, {64, 62}, {136, 62}, {27, 98}, {100, 98}, {172, 98}, {64, 134}, {136, 134}, {100, 171}}};
constexpr double kDiscRadius = 16.5;  // 33 pixels across, centred on the centre pixel
constexpr int kSamples = 8;           // per axis, for coverage
constexpr double kSolidCoverage = 0.97;
constexpr double kMinCoverage = 0.06;
constexpr uint32_t kSpeckleSeed = 0x9D075u;

double SampleOffset(int i) { return (i + 0.5) / kSamples; }

template <typename Inside>
double Coverage(int x, int y, Inside inside) {
    int hits = 0;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
            hits += inside(Point{x + SampleOffset(i), y + SampleOffset(j)}) ? 1 : 0;
    return static_cast<double>(hits) / (kSamples * kSamples);
}

bool InsideAnyDisc(Point p) {
    for (const auto& [cx, cy] : kDiscCentres) {
        const double dx = p.x - (cx + 0.5), dy = p.y - (cy + 0.5);
        if (dx * dx + dy * dy <= kDiscRadius * kDiscRadius) return true;
    }
    return false;
}

double Distance(Rgb a, Rgb b) {
    const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The pale yellow nearest to the disc tone blended over the background by the pixel's coverage.
Rgb RimColour(double coverage) {
    auto mix = [&](uint8_t bg, uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(bg + ((a + b) / 2.0 - bg) * coverage));
    };
    const Rgb blended{mix(kBackground.r, kLightSpeckle.r, kDarkSpeckle.r),
                      mix(kBackground.g, kLightSpeckle.g, kDarkSpeckle.g),
                      mix(kBackground.b, kLightSpeckle.b, kDarkSpeckle.b)};
    Rgb best = kRimColours[0];
    for (Rgb c : kRimColours)
        if (Distance(c, blended) < Distance(best, blended)) best = c;
    return best;
}

// The disc colour at a product pixel, or nothing where no disc lies.
std::optional<Rgb> DiscColour(int x, int y) {
    const double coverage = Coverage(x, y, InsideAnyDisc);
    if (coverage < kMinCoverage) return std::nullopt;
    if (coverage < kSolidCoverage) return RimColour(coverage);
    return PositionNoise(x, y, kSpeckleSeed) < 0.5 ? kDarkSpeckle : kLightSpeckle;
}

// --- Lines (pressed coordinates) ---------------------------------------------------------------------

// A straight band of the given half width between two points, with square-cut ends.
struct Band {
    Point from, to;
    double halfWidth;

    bool Contains(Point p) const {
        const double lx = to.x - from.x, ly = to.y - from.y;
        const double length = std::hypot(lx, ly);
        const double along = ((p.x - from.x) * lx + (p.y - from.y) * ly) / length;
        const double across = ((p.y - from.y) * lx - (p.x - from.x) * ly) / length;
        return along >= 0 && along <= length && std::abs(across) <= halfWidth;
    }
};

constexpr double kHalfWidth = 2.5;           // lines 5 pixels thick
constexpr Point kMeeting{171.5, 112.5};      // centre of the right disc
constexpr Point kVerticalTop{63.5, 5};       // columns 61-65 from row 5 ...
constexpr Point kVerticalBottom{63.5, 221};  // ... to row 220
constexpr int kFirstLineRow = 5, kLastLineRow = 220;
constexpr int kLastEndRow = 221;  // near-background end pixels stop here; rows below stay background

const std::array<Band, 4> kLines{{
    {kVerticalTop, kVerticalBottom, kHalfWidth},  // through the upper and lower left discs
    {{0, kMeeting.y}, kMeeting, kHalfWidth},      // from the left edge through left and centre
    {kVerticalTop, kMeeting, kHalfWidth},         // through top and upper right
    {kVerticalBottom, kMeeting, kHalfWidth},      // through bottom and lower right
}};

bool InsideAnyLine(Point p) {
    for (const Band& line : kLines)
        if (line.Contains(p)) return true;
    return false;
}

double LineCoverage(int x, int y) { return Coverage(x, y, InsideAnyLine); }

bool IsLinePixel(int x, int y) {
    return y >= kFirstLineRow && y <= kLastLineRow && LineCoverage(x, y) >= 0.5;
}

// Touched by a line beyond the vertical's ends: drawn in the near-background colour.
bool IsLineEndPixel(int x, int y) {
    const bool beyondEnds = y < kFirstLineRow || (y > kLastLineRow && y <= kLastEndRow);
    return beyondEnds && LineCoverage(x, y) > 0;
}

PalettePicture Paint(int width, int height, const Palette& palette, auto colourAt) {
    PalettePicture picture{palette, IndexedImage(width, height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.pixels.At(x, y) = palette.IndexOf(colourAt(x, y));
    return picture;
}

}  // namespace

PalettePicture PaintProductPicture() {
    return Paint(200, 200, kProductPalette, [](int x, int y) {
        // The lines are not drawn here: where they cross a disc they leave a gap.
        if (IsLinePixel(x - kPressedToProductX, y - kPressedToProductY)) return kBackground;
        return DiscColour(x, y).value_or(kBackground);
    });
}

PalettePicture PaintPressedPicture() {
    return Paint(197, 226, kPressedPalette, [](int x, int y) {
        if (IsLinePixel(x, y)) return kBeige;
        const std::optional<Rgb> disc = DiscColour(x + kPressedToProductX, y + kPressedToProductY);
        if (disc) return *disc;
        return IsLineEndPixel(x, y) ? kNearBackground : kBackground;
    });
}

}  // namespace artgen

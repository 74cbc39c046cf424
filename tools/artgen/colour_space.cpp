// sRGB, CIELAB and CIEDE2000 after the CIE's formulas (Sharma, Wu and Dalal's notes for CIEDE2000),
// and Oklab for moving colours to another hue.
#include "tools/artgen/colour_space.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen {
namespace {

// Converts 8-bit sRGB to linear light and from there to CIELAB or Oklab, and back by the inverse
// steps. Linear and Encoded are the shared ends of these paths, so rounding and clamping to 0-255
// happen only in Encoded. DeltaE2000 compares two CIELAB colours, while Recolour works wholly in
// Oklab. Both spaces travel in the same Lab struct, with lightness up to about 100 in one and 1 in
// the other, so their values must never be mixed.
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};  // D65
constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;
constexpr double kPi = std::numbers::pi;

double Linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Channels are clamped one by one, so a colour outside sRGB can come back with a shifted hue.
std::uint8_t Encoded(double linear) {
    const double c =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(std::max(linear, 0.0), 1 / 2.4) - 0.055;
    return std::uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// The two branches meet at kEpsilon: the cube root gives 6/29, and the line gives (8 + 16) / 116,
// the same. The linear part also makes black come out at L = 116 * 16 / 116 - 16 = 0.
double F(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116; }
double InverseF(double f) { return f * f * f > kEpsilon ? f * f * f : (116 * f - 16) / kKappa; }

double Degrees(double radians) { return radians * 180 / kPi; }
double Radians(double degrees) { return degrees * kPi / 180; }

}  // namespace

Lab ToLab(Rgb colour) {
    // Each matrix row sums to the matching kWhite component, so equal channels give a and b of
    // almost zero.
    const double r = Linear(colour.r), g = Linear(colour.g), b = Linear(colour.b);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhite[0];
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kWhite[1];
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhite[2];
    return {116 * F(y) - 16, 500 * (F(x) - F(y)), 200 * (F(y) - F(z))};
}

Rgb ToRgb(const Lab& colour) {
    const double fy = (colour.L + 16) / 116, fx = fy + colour.a / 500, fz = fy - colour.b / 200;
    const double x = InverseF(fx) * kWhite[0], y = InverseF(fy) * kWhite[1], z = InverseF(fz) * kWhite[2];
    return {Encoded(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
            Encoded(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
            Encoded(0.0556434 * x - 0.2040259 * y + 1.0572252 * z)};
}

double DeltaE2000(const Lab& x, const Lab& y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double meanC7 = std::pow((c1 + c2) / 2, 7);
    // Stretches the a axis for weak colours: g nears 0.5 at zero chroma, is about 0.15 at a mean
    // chroma of 25 and fades out for strong colours.
    const double g = 0.5 * (1 - std::sqrt(meanC7 / (meanC7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = Degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    const double dL = y.L - x.L, dC = cp2 - cp1;
    double dh = 0;
    // Takes the short way round the circle: hues 350 and 10 differ by -340, which becomes 20. A
    // grey has no hue, so the difference stays 0.
    if (cp1 * cp2 != 0) dh = h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 < -180 ? h2 - h1 + 360 : h2 - h1;
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2));
    const double meanL = (x.L + y.L) / 2, meanCp = (cp1 + cp2) / 2;
    // With a grey on either side the sum is simply the other colour's hue, since the grey adds 0.
    // Otherwise the mean must lie on the short arc: 10 and 300 give (310 + 360) / 2 = 335, not
    // 155.
    double meanH = h1 + h2;
    if (cp1 * cp2 != 0)
        meanH = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2
                                         : (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2);
    const double t = 1 - 0.17 * std::cos(Radians(meanH - 30)) + 0.24 * std::cos(Radians(2 * meanH)) +
                     0.32 * std::cos(Radians(3 * meanH + 6)) - 0.20 * std::cos(Radians(4 * meanH - 63));
    // Peaks at 30 degrees for a mean hue of 275, in the blues, and falls to about 11 at 300; it
    // drives the term rt that couples chroma and hue differences.
    const double dTheta = 30 * std::exp(-std::pow((meanH - 275) / 25, 2));
    const double meanCp7 = std::pow(meanCp, 7);
    const double rc = 2 * std::sqrt(meanCp7 / (meanCp7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(meanL - 50, 2) / std::sqrt(20 + std::pow(meanL - 50, 2));
    const double sc = 1 + 0.045 * meanCp, sh = 1 + 0.015 * meanCp * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    const double l = dL / sl, c = dC / sc, h = dH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

namespace {

// Oklab (Björn Ottosson, 2020): lightness 0 to 1; its hues stay truer than CIELAB's when a colour is
// made lighter or darker, which the recolouring does.
Lab ToOklab(Rgb colour) {
    const double r = Linear(colour.r), g = Linear(colour.g), b = Linear(colour.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Cubing keeps the sign, so colours outside sRGB may yield negative channels, which Encoded clamps
// to 0.
Rgb FromOklab(const Lab& c) {
    const double l = std::pow(c.L + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
    const double m = std::pow(c.L - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
    const double s = std::pow(c.L - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
    return {Encoded(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
            Encoded(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
            Encoded(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

}  // namespace

Rgb Recolour(Rgb stock, Rgb text) {
    // Skips the round trip through Oklab, whose rounding could alter a channel.
    if (text == kStockTextColour) return stock;
    const Lab from = ToOklab(kStockTextColour), to = ToOklab(text), colour = ToOklab(stock);
    // Two straight pieces joined at the text colour, with black and white fixed. If the text
    // lightness went from 0.5 to 0.7, 0.25 would become 0.35 and 0.75 would become 1 - 0.25 * 0.3
    // / 0.5 = 0.85.
    const double L =
        colour.L <= from.L ? colour.L * to.L / from.L : 1 - (1 - colour.L) * (1 - to.L) / (1 - from.L);
    const double chroma =
        std::hypot(colour.a, colour.b) * std::hypot(to.a, to.b) / std::hypot(from.a, from.b);
    // The sum may leave the range of atan2; no wrapping is needed because only its cosine and sine
    // are used.
    const double hue = std::atan2(colour.b, colour.a) + std::atan2(to.b, to.a) - std::atan2(from.b, from.a);
    return FromOklab({L, chroma * std::cos(hue), chroma * std::sin(hue)});
}

}  // namespace artgen

// Pictures a packager draws: flat brand colours beside soft shading, and a photo. Each has more than
// the colour table's 14 colours, so the table must be reduced; each flat colour covers many pixels.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/artgen/raster.h"

namespace colourtest {

using artgen::Rgb;
using artgen::RgbImage;

inline constexpr Rgb kWindow{244, 248, 255};

inline Rgb Mix(Rgb a, Rgb b, double t) {
    auto channel = [t](int x, int y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// A small fixed-seed generator: the same pictures on every machine.
struct Noise {
    std::uint32_t state = 12345;
    int Next(int range) {  // -range to range
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(2 * range + 1)) - range;
    }
};

inline std::uint8_t Clamp(int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Filled disc with a soft glow of `glow` pixels into what lies under it.
inline void Disc(RgbImage& image, int cx, int cy, int radius, int glow, Rgb colour) {
    for (int y = cy - radius - glow; y <= cy + radius + glow; ++y)
        for (int x = cx - radius - glow; x <= cx + radius + glow; ++x) {
            if (!image.Contains(x, y)) continue;
            const double d = std::hypot(x - cx, y - cy) - radius;
            if (d <= 0)
                image.At(x, y) = colour;
            else if (d < glow)
                image.At(x, y) = Mix(colour, image.At(x, y), d / glow);
        }
}

// The banner: a teal wordmark of blocks with soft edges over a bar fading from teal to the window.
inline RgbImage TealBanner(Rgb teal) {
    RgbImage image(600, 90, kWindow);
    for (int letter = 0; letter < 7; ++letter)
        for (int y = 20; y < 51; ++y)
            for (int x = 20 + letter * 28; x < 42 + letter * 28; ++x) {
                const int edge = std::min({x - (20 + letter * 28), 41 + letter * 28 - x, y - 20, 50 - y});
                image.At(x, y) = edge >= 5 ? teal : Mix(kWindow, teal, (edge + 1) / 6.0 + x % 3 * 0.02);
            }
    for (int y = 58; y < 66; ++y)
        for (int x = 19; x < 580; ++x) image.At(x, y) = Mix(teal, kWindow, (x - 19) / 600.0);
    return image;
}

// The pressed picture: glowing yellow discs over glowing orange ones, a soft grey shadow below.
inline RgbImage YellowBesideOrange(Rgb yellow, Rgb orange) {
    RgbImage image(200, 220, kWindow);
    for (int y = 150; y < 215; ++y)
        for (int x = 10; x < 190; ++x)
            image.At(x, y) = Mix(kWindow, {90, 90, 100}, (y - 150) / 80.0 * (x % 50) / 60.0);
    for (int i = 0; i < 3; ++i) {
        Disc(image, 40 + 60 * i, 50, 20, 8, yellow);
        Disc(image, 40 + 60 * i, 115, 20, 8, orange);
    }
    return image;
}

// A block of pure blue beside a strip that runs through every hue.
inline RgbImage BlueBlock(Rgb blue) {
    RgbImage image(200, 200, kWindow);
    for (int y = 20; y < 120; ++y)
        for (int x = 20; x < 120; ++x) image.At(x, y) = blue;
    for (int y = 150; y < 180; ++y)
        for (int x = 0; x < 200; ++x) {
            const double h = x / 200.0 * 6;
            const int sector = int(h) % 6;
            const auto f = std::uint8_t(std::lround((h - int(h)) * 255)), q = std::uint8_t(255 - f);
            const Rgb hues[] = {{255, f, 0}, {q, 255, 0}, {0, 255, f}, {0, q, 255}, {f, 0, 255}, {255, 0, q}};
            image.At(x, y) = hues[sector];
        }
    return image;
}

// A photograph's kind of picture: smooth fields of colour with grain.
inline RgbImage Photo() {
    RgbImage image(200, 200, kWindow);
    Noise noise;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.At(x, y) = {Clamp(int(128 + 100 * std::sin(x / 23.0)) + noise.Next(8)),
                              Clamp(int(128 + 100 * std::sin(y / 17.0 + x / 40.0)) + noise.Next(8)),
                              Clamp(int(128 + 90 * std::cos((x + y) / 31.0)) + noise.Next(8))};
    return image;
}

}  // namespace colourtest

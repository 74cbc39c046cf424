// The X11 backend on screens of every depth it draws on: TrueColor at 15, 16, 24 and 30 bits and
// 8-bit PseudoColor. What the server shows, read back and decoded with its own visual, must be the
// presented surface within the depth's precision, for a whole frame and for a dirty part.
// GoogleTest, then the harness, which includes Xlib after the backend's interface.
#include <gtest/gtest.h>

#include "XServer.h"

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace x11test;
using win::Pixel;

namespace {

constexpr int kLeft = 40, kTop = 30, kWidth = 72, kHeight = 40;

// Ramps of each channel and of grey, the launcher's own colours (window 255,255,250, text 0,112,0,
// highlight yellow) and a busy pattern.
Pixel Sample(int x, int y) {
    const Pixel level = static_cast<Pixel>(x * 255 / (kWidth - 1));
    switch (y / 5) {
        case 0:
            return level << 16;
        case 1:
            return level << 8;
        case 2:
            return level;
        case 3:
            return level << 16 | level << 8 | level;
        case 4:
            return x < 24 ? 0xFFFFFA : x < 48 ? 0x007000 : 0xFFFF00;
        default:
            return Pixel((x * 37 + y * 11) & 0xFF) << 16 | Pixel((x * 5 + y * 53) & 0xFF) << 8 |
                   ((x ^ y) * 9 & 0xFF);
    }
}

Surface Painted(Pixel (*pattern)(int, int)) {
    Surface surface(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) surface.Set(x, y, pattern(x, y));
    return surface;
}

int ChannelError(Pixel a, Pixel b, int shift) {
    return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

// The pixels that differ by more than the tolerance in some channel, with the first one named.
::testing::AssertionResult Within(const std::vector<Pixel>& shown, const Surface& expected, int tolerance) {
    if (shown.size() != expected.Pixels().size()) return ::testing::AssertionFailure() << "nothing read back";
    int wrong = 0;
    ::testing::Message first;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Pixel want = expected.Pixels()[i];
        const int error = std::max({ChannelError(shown[i], want, 16), ChannelError(shown[i], want, 8),
                                    ChannelError(shown[i], want, 0)});
        if (error > tolerance && wrong++ == 0)
            first << std::hex << "at (" << std::dec << i % kWidth << "," << i / kWidth << ") shown 0x"
                  << std::hex << shown[i] << ", presented 0x" << want;
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " pixels off by more than " << tolerance << "; first " << first;
}

WindowParams Params(const std::string& title) {
    WindowParams params;
    params.title = title;
    params.x = kLeft;
    params.y = kTop;
    params.clientWidth = kWidth;
    params.clientHeight = kHeight;
    return params;
}

struct DepthCase {
    const char* name;
    const char* screen;
    int tolerance;  // per channel: half a step of the depth's coarsest channel, plus rounding; 8 bits:
                    // of the 5-level cube that fits beside the 73 colours Xvfb's colormap holds
};

class X11Depth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(X11Depth, TheScreenShowsThePresentedSurface) {
    XServer server({.screen = GetParam().screen});
    auto backend = CreateX11Backend(server.Name());
    auto window = backend->CreateNativeWindow(Params("Depth"));
    const Surface frame = Painted(Sample);
    ShowWithFrame(*backend, *window, frame);
    const Box box{kLeft, kTop, kWidth, kHeight};
    const int tolerance = GetParam().tolerance;
    EXPECT_TRUE(WaitUntil([&] { return Within(ScreenPixels(server.Client(), box), frame, tolerance); }))
        << Within(ScreenPixels(server.Client(), box), frame, tolerance).message();

    // Only a dirty part goes out again; the rest stays as it was.
    Surface changed = frame;
    const TRect dirty{10, 12, 50, 33};
    for (int y = dirty.Top; y < dirty.Bottom; ++y)
        for (int x = dirty.Left; x < dirty.Right; ++x) changed.Set(x, y, 0xFFFFFF - frame.At(x, y));
    window->Present(changed, {&dirty, 1});
    backend->Flush();
    EXPECT_TRUE(WaitUntil([&] { return Within(ScreenPixels(server.Client(), box), changed, tolerance); }))
        << Within(ScreenPixels(server.Client(), box), changed, tolerance).message();
}

INSTANTIATE_TEST_SUITE_P(Screens, X11Depth,
                         ::testing::Values(DepthCase{"PseudoColor8", "320x200x8", 33},
                                           DepthCase{"TrueColor15", "320x200x15", 5},
                                           DepthCase{"TrueColor16", "320x200x16", 5},
                                           DepthCase{"TrueColor24", "320x200x24", 0},
                                           DepthCase{"TrueColor30", "320x200x30", 1}),
                         [](const auto& test) { return std::string(test.param.name); });

long Distance(Pixel a, Pixel b) {
    long sum = 0;
    for (int shift : {16, 8, 0}) sum += long(ChannelError(a, b, shift)) * ChannelError(a, b, shift);
    return sum;
}

// Another client took every free cell of the 8-bit colormap, for colours of its own: no cube can be
// allocated, and each colour is shown as the nearest one the colormap holds, to the precision of the
// table that finds it (5 bits a channel).
TEST(X11DepthFullColormap, EachColourIsTheNearestTheColormapHolds) {
    XServer server({.screen = "320x200x8"});
    Display* hog = server.Client();
    const Colormap colormap = DefaultColormap(hog, DefaultScreen(hog));
    unsigned long cell = 0;
    unsigned seed = 7;
    while (XAllocColorCells(hog, colormap, False, nullptr, 0, &cell, 1)) {
        XColor colour = {};
        colour.pixel = cell;
        seed = seed * 1103515245 + 12345;
        colour.red = static_cast<unsigned short>(seed >> 8);
        colour.green = static_cast<unsigned short>(seed >> 12);
        colour.blue = static_cast<unsigned short>(seed >> 16);
        colour.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(hog, colormap, &colour);
    }
    XSync(hog, False);
    std::vector<XColor> cells(256);
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
    XQueryColors(hog, colormap, cells.data(), 256);
    auto nearestDistance = [&](Pixel want) {
        long best = -1;
        for (const XColor& c : cells) {
            const long d =
                Distance(Pixel(c.red >> 8) << 16 | Pixel(c.green >> 8) << 8 | Pixel(c.blue >> 8), want);
            if (best < 0 || d < best) best = d;
        }
        return best;
    };

    auto backend = CreateX11Backend(server.Name());
    auto window = backend->CreateNativeWindow(Params("Full colormap"));
    const Surface frame = Painted(Sample);
    ShowWithFrame(*backend, *window, frame);
    const Box box{kLeft, kTop, kWidth, kHeight};
    ASSERT_TRUE(WaitUntil([&] { return e2e::Viewable(hog, FindWindowByName(hog, "Full colormap")); }));
    std::vector<Pixel> shown;
    ASSERT_TRUE(WaitUntil([&] { return (shown = ScreenPixels(hog, box)).size() == frame.Pixels().size(); }));
    int wrong = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Pixel want = frame.Pixels()[i];
        // The cell shown is the nearest to the centre of the colour's bin, which lies within half a
        // bin (4 a channel, 7 in all) of the colour: no farther than the nearest cell plus twice that.
        const double slack = std::sqrt(double(nearestDistance(want))) + 14;
        if (double(Distance(shown[i], want)) > slack * slack && wrong++ == 0)
            ADD_FAILURE() << std::hex << "presented 0x" << want << ", shown 0x" << shown[i];
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

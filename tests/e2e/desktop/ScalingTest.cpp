// The launcher at the screen's resolution, which it takes from Xft.dpi in the server's resource
// database: the window is the 96-ppi window enlarged. The font height becomes MulDiv(-19, dpi, 96);
// when the text height of "0" in it differs from 24, every edge, the client size and the entries'
// 26-pixel height scale by MulDiv(v, textHeight, 24), and pictures, glyphs, the halo, the press shift
// and the hand cursor by the resolution (never more than the layout). Checked on the screen against
// the 96-ppi window.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <iostream>

#include "DesktopServer.h"

namespace desktop {
namespace {

constexpr int kClientWidth = 635, kClientHeight = 298;
constexpr int kEntryLeft = 226;
constexpr int kEntryTops[] = {83, 126, 169, 211, 254};
constexpr int kEntryHeight = 26;
constexpr std::uint32_t kFontColour = 0x007000;  // RGB(0,112,0): only captions have it
// A scaled picture may take a neighbour of the source pixel its left and top edge fall on (where the
// grid of a factor that is not whole falls otherwise); a pixel that matches none of the 3x3 source
// pixels around it is wrong, and at most this share of a picture's pixels may be.
constexpr double kPictureTolerance = 0.005;
constexpr const char* kBigScreen = "3840x2160x24";

struct DpiCase {
    const char* name;
    std::string resources;  // the root's RESOURCE_MANAGER; empty: none at all
    int dpi;                // what the launcher is expected to take
    int textHeight;         // of "0" in the window font at that resolution
};

// The client area as the screen shows it, with what a test reads from it.
struct Shot {
    Box client;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * client.width + x]; }
    int Count(Box b, std::uint32_t colour) const {
        int n = 0;
        for (int y = std::max(0, b.y); y < std::min(client.height, b.y + b.height); ++y)
            for (int x = std::max(0, b.x); x < std::min(client.width, b.x + b.width); ++x)
                n += At(x, y) == colour;
        return n;
    }
    // The smallest box holding every pixel of the colour in b; width 0 when there is none.
    Box Extent(Box b, std::uint32_t colour) const {
        int x0 = b.x + b.width, y0 = b.y + b.height, x1 = b.x - 1, y1 = b.y - 1;
        for (int y = b.y; y < b.y + b.height; ++y)
            for (int x = b.x; x < b.x + b.width; ++x)
                if (At(x, y) == colour)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        return x1 < x0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
};

Shot TakeShot(Display* d, Window window) {
    Shot s{RootGeometry(d, window), {}};
    s.pixels = ScreenPixels(d, s.client);
    return s;
}

// The share of pixels of the picture at (x, y) in shown that match no source pixel near the one they
// show of the 96-ppi window's box `from`, enlarged by num / den.
double ScaledMismatch(const Shot& shown, int x, int y, const Shot& reference, Box from, int num, int den) {
    const int w = MulDiv(from.width, num, den), h = MulDiv(from.height, num, den);
    int differ = 0;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            const int sx = from.x + int(std::int64_t(dx) * den / num),
                      sy = from.y + int(std::int64_t(dy) * den / num);
            bool near = false;
            for (int ny = std::max(from.y, sy - 1); ny <= std::min(from.y + from.height - 1, sy + 1); ++ny)
                for (int nx = std::max(from.x, sx - 1); nx <= std::min(from.x + from.width - 1, sx + 1); ++nx)
                    near = near || reference.At(nx, ny) == shown.At(x + dx, y + dy);
            differ += !near;
        }
    return double(differ) / (double(w) * h);
}

// The 96-ppi window as the screen shows it, taken once.
const Shot& Window96() {
    static const Shot shot = [] {
        XServer server({.screen = kBigScreen, .resources = "Xft.dpi:\t96\n"});
        Display* d = server.Client();
        MovePointer(d, 1, 1);
        Launcher launcher(server);
        const Window window = AwaitLauncherWindow(d, false);
        return window ? TakeShot(d, window) : Shot{};
    }();
    return shot;
}

class LauncherScaling : public ::testing::TestWithParam<DpiCase> {
protected:
    void SetUp() override {
        reference = &Window96();
        ASSERT_FALSE(reference->pixels.empty()) << "no 96-ppi window to compare with";
        server.emplace(ServerOptions{.screen = kBigScreen, .resources = GetParam().resources});
        d = server->Client();
        MovePointer(d, 1, 1);
        launcher.emplace(*server);
        window = AwaitLauncherWindow(d, false);
        ASSERT_NE(window, 0u) << launcher->Output();
        shot = TakeShot(d, window);
    }
    int Layout(int v) const { return MulDiv(v, GetParam().textHeight, 24); }
    // What pictures and drawn details scale by: the resolution, at most the layout's ratio.
    int Picture(int v) const {
        const DpiCase& c = GetParam();
        if (c.dpi <= 96) return v;
        return c.dpi * 24 <= c.textHeight * 96 ? MulDiv(v, c.dpi, 96) : Layout(v);
    }
    Box EntryBand(int i) const {  // entry i's rows, from its left edge to the client's right edge
        const int left = Layout(kEntryLeft), top = Layout(kEntryTops[i]);
        return {left, top, shot.client.width - left, Layout(kEntryHeight)};
    }
    void Point(int x, int y) {
        MovePointer(d, shot.client.x + x, shot.client.y + y);
        Settle(d, window);
    }

    const Shot* reference = nullptr;
    std::optional<XServer> server;
    Display* d = nullptr;
    std::optional<Launcher> launcher;
    Window window = 0;
    Shot shot;
};

// The hand cursor marks the entries: probes of single pixels find their edges.
struct Probe {
    Display* d;
    Window window;
    Box client;
    PointerImage hand;
    bool IsHand(int x, int y) const {
        MovePointer(d, client.x + x, client.y + y);
        Settle(d, window);
        return CurrentCursor(d) == hand;
    }
};

TEST_P(LauncherScaling, ClientSizeAndEntryBounds) {
    const DpiCase c = GetParam();
    const Box client = shot.client;
    EXPECT_EQ(client.width, Layout(kClientWidth));
    EXPECT_EQ(client.height, Layout(kClientHeight));
    // Within the screen, and its size seen there: the window colour in its last column and row.
    EXPECT_GE(client.x, 0);
    EXPECT_GE(client.y, 0);
    EXPECT_LE(client.x + client.width, 3840);
    EXPECT_LE(client.y + client.height, 2160);
    EXPECT_EQ(ScreenPixel(d, client.x + client.width - 1, client.y + client.height - 1), kWindowColour);

    Probe probe{d, window, client, {}};
    MovePointer(d, 1, 1);
    Settle(d, window);
    const PointerImage standard = CurrentCursor(d);
    MovePointer(d, client.x + Layout(kEntryLeft) + Layout(30), client.y + Layout(kEntryTops[0] + 13));
    Settle(d, window);
    probe.hand = CurrentCursor(d);
    ASSERT_NE(probe.hand, standard) << "no hand over entry 1";

    for (int i = 0; i < 5; ++i) {
        const int left = Layout(kEntryLeft);
        const int top = Layout(kEntryTops[i]);
        const int bottom = top + Layout(kEntryHeight);  // exclusive
        const int middle = (top + bottom) / 2;
        SCOPED_TRACE("entry " + std::to_string(i + 1) + " expected at left " + std::to_string(left) +
                     ", top " + std::to_string(top) + ", height " + std::to_string(bottom - top));
        EXPECT_TRUE(probe.IsHand(left, top));
        EXPECT_FALSE(probe.IsHand(left - 1, middle));
        EXPECT_FALSE(probe.IsHand(left + 20, top - 1));
        EXPECT_TRUE(probe.IsHand(left + 20, bottom - 1));
        EXPECT_FALSE(probe.IsHand(left + 20, bottom));
        // The right edge follows the caption's width in the scaled font, which only the font knows:
        // found by bisection and reported; it must leave room for the glyph and margin and stay inside.
        int inside = left + Layout(40), outside = client.width;
        if (probe.IsHand(outside - 1, middle)) {
            inside = outside;
        } else {
            ASSERT_TRUE(probe.IsHand(inside, middle));
            while (outside - inside > 1) {
                const int mid = (inside + outside) / 2;
                (probe.IsHand(mid, middle) ? inside : outside) = mid;
            }
        }
        std::cout << "[ note     ] " << c.name << ": entry " << i + 1 << " spans columns " << left << " to "
                  << inside << " (width " << inside + 1 - left << ")\n";
        EXPECT_GT(inside + 1 - left, Layout(40) + Picture(20));
    }
}

// Each caption lies whole inside its entry, clear of its edges, and nothing of a label shows below
// or beside it: no caption pixels anywhere else in the window.
TEST_P(LauncherScaling, EveryCaptionIsWholeInsideItsEntryAndDrawnOnce) {
    int inEntries = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        const Box band = EntryBand(i);
        const Box ink = shot.Extent(band, kFontColour);
        ASSERT_GT(ink.width, 0);
        EXPECT_GT(ink.y, band.y);
        EXPECT_LT(ink.y + ink.height, band.y + band.height);
        EXPECT_GE(ink.x, band.x + Picture(30));  // after the glyph and the gap
        EXPECT_LT(ink.x + ink.width, shot.client.width);
        inEntries += shot.Count(band, kFontColour);
    }
    EXPECT_EQ(shot.Count({0, 0, shot.client.width, shot.client.height}, kFontColour), inEntries);
}

TEST_P(LauncherScaling, PicturesAndGlyphsAreThe96PpiOnesScaled) {
    const DpiCase c = GetParam();
    const int num = c.dpi <= 96 ? 1 : Picture(96), den = c.dpi <= 96 ? 1 : 96;
    const struct {
        const char* what;
        Box at96;           // in the 96-ppi window
        int left96, top96;  // the image's corner there, where the scaled layout puts the picture
    } pictures[] = {
        {"wordmark", {20, 18, 196, 36}, 0, 0},
        {"bar", {19, 56, 593, 12}, 0, 0},
        {"discs", {14, 84, 198, 200}, 13, 83},
        {"glyph of entry 2", {226, 129, 20, 20}, 226, 126},
    };
    for (const auto& p : pictures) {
        // Below 96 ppi pictures keep their size and the smaller images cut them: only the wordmark shows
        // whole.
        if (c.dpi < 96 && std::string(p.what) != "wordmark") continue;
        int x = Layout(p.left96) + Picture(p.at96.x - p.left96),
            y = Layout(p.top96) + Picture(p.at96.y - p.top96);
        if (std::string(p.what).starts_with("glyph"))  // centred in the entry's height
            y = Layout(p.top96) + (Layout(kEntryHeight) - Picture(20)) / 2;
        EXPECT_LE(ScaledMismatch(shot, x, y, *reference, p.at96, num, den), kPictureTolerance) << p.what;
    }
}

// Hot: the halo round entry 1's caption; pressed: the caption one scaled pixel right and down. Every
// change stays in the entry, and the hand is the scaled one, as far as the server allows.
TEST_P(LauncherScaling, HoverPressAndHandAreDrawnInProportion) {
    const Box band = EntryBand(0);
    const Box normalInk = shot.Extent(band, kFontColour);
    Point(band.x + Layout(60), band.y + band.height / 2);
    const Shot hot = TakeShot(d, window);
    EXPECT_GT(hot.Count(band, kHaloYellow), 0);
    EXPECT_EQ(hot.Count({0, 0, hot.client.width, hot.client.height}, kHaloYellow),
              hot.Count(band, kHaloYellow));

    unsigned bestWidth = 0, bestHeight = 0;
    XQueryBestCursor(d, DefaultRootWindow(d), unsigned(Picture(32)), unsigned(Picture(32)), &bestWidth,
                     &bestHeight);
    const PointerImage hand = CurrentCursor(d);
    EXPECT_EQ(hand.width, std::min(Picture(32), int(bestWidth)));
    // Its active point lies in the enlarged pixel of the stored fingertip (7, 1 of 32 x 32).
    EXPECT_EQ((2 * hand.xhot + 1) * 32 / (2 * hand.width), 7);
    EXPECT_EQ((2 * hand.yhot + 1) * 32 / (2 * hand.height), 1);

    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    Settle(d, window);
    const Shot pressed = TakeShot(d, window);
    const Box pressedInk = pressed.Extent(band, kFontColour);
    EXPECT_EQ(pressedInk.x - normalInk.x, Picture(1));
    EXPECT_EQ(pressedInk.y - normalInk.y, Picture(1));
    int outside = 0;
    for (int y = 0; y < shot.client.height; ++y)
        for (int x = 0; x < shot.client.width; ++x) {
            const bool inBand = x >= band.x && y >= band.y && y < band.y + band.height;
            if (!inBand) outside += pressed.At(x, y) != shot.At(x, y) || hot.At(x, y) != shot.At(x, y);
        }
    EXPECT_EQ(outside, 0);
    MovePointer(d, 1, 1);  // released away from the entry: nothing starts
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    Settle(d, window);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LauncherScaling,
                         ::testing::Values(DpiCase{"no_resources", "", 96, 24},
                                           DpiCase{"dpi72", "Xft.dpi:\t72\n", 72, 18},
                                           DpiCase{"dpi96", "Xft.dpi:\t96\n", 96, 24},
                                           DpiCase{"dpi108", "Xft.dpi:\t108\n", 108, 27},
                                           DpiCase{"dpi120", "Xft.antialias:\t1\nXft.dpi:\t120\n", 120, 31},
                                           DpiCase{"dpi144", "Xft.dpi:\t144\n", 144, 38},
                                           DpiCase{"dpi168", "Xft.dpi:\t168\n", 168, 43},
                                           DpiCase{"dpi192", "Xft.dpi:\t192\n", 192, 49},
                                           DpiCase{"dpi240", "Xft.dpi:\t240\n", 240, 62},
                                           DpiCase{"dpi288", "Xft.dpi:\t288\n", 288, 74}),
                         [](const auto& p) { return std::string(p.param.name); });

// The window never grows past the work area the window manager leaves (_NET_WORKAREA): it takes the
// largest scale that fits, frame included.
TEST(LauncherScalingLimit, KeepsToTheWorkArea) {
    XServer server({.screen = "1920x1080x24", .resources = "Xft.dpi:\t288\n"});
    Display* d = server.Client();
    const long area[] = {0, 40, 1920, 1000};
    XChangeProperty(d, DefaultRootWindow(d), AtomNamed(d, "_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(area), 4);
    XSync(d, False);
    Launcher launcher(server);
    const Window window = AwaitLauncherWindow(d, false);
    ASSERT_NE(window, 0u) << launcher.Output();
    const Box client = RootGeometry(d, window);
    // 288 ppi would be 1958 x 919; the strike of 240 ppi (text height 62) is the largest that fits.
    EXPECT_EQ(client.width, MulDiv(kClientWidth, 62, 24));
    EXPECT_EQ(client.height, MulDiv(kClientHeight, 62, 24));
    EXPECT_GE(client.x, 0);
    EXPECT_LE(client.x + client.width, 1920);
    EXPECT_LE(client.y + client.height, 1080);
}

// A current desktop that names no area of _NET_WORKAREA (a number past its end, or one that Xlib
// hands over sign-extended) leaves the whole screen: the window opens at the resolution's size.
TEST(LauncherScalingLimit, ADesktopNumberBeyondTheWorkAreasLeavesTheScreen) {
    for (const long current : {0xFFFFFFFFL, 0x80000000L, 0x3FFFFFFFL, 2L}) {
        SCOPED_TRACE(current);
        XServer server({.screen = kBigScreen, .resources = "Xft.dpi:\t192\n"});
        Display* d = server.Client();
        const long areas[] = {0, 40, 3840, 2100, 0, 0, 100, 100};
        XChangeProperty(d, DefaultRootWindow(d), AtomNamed(d, "_NET_WORKAREA"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(areas), 8);
        XChangeProperty(d, DefaultRootWindow(d), AtomNamed(d, "_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&current), 1);
        XSync(d, False);
        Launcher launcher(server);
        const Window window = AwaitLauncherWindow(d, false);
        ASSERT_NE(window, 0u) << launcher.Output();
        const Box client = RootGeometry(d, window);
        EXPECT_EQ(client.width, MulDiv(kClientWidth, 49, 24));
        EXPECT_EQ(client.height, MulDiv(kClientHeight, 49, 24));
    }
}

// The icon is offered at 32x32 and at 64x64, for panels of high resolution.
TEST(LauncherIcon, ComesInTwoSizes) {
    XServer server;
    Display* d = server.Client();
    Launcher launcher(server);
    const Window window = AwaitLauncherWindow(d, false);
    ASSERT_NE(window, 0u) << launcher.Output();
    const std::vector<long> icon = LongPropertyOnceSet(d, window, "_NET_WM_ICON", XA_CARDINAL);
    ASSERT_EQ(icon.size(), std::size_t(2 + 32 * 32 + 2 + 64 * 64));
    EXPECT_EQ(std::vector<long>(icon.begin(), icon.begin() + 2), std::vector<long>({32, 32}));
    const long* large = icon.data() + 2 + 32 * 32;
    EXPECT_EQ(large[0], 64);
    EXPECT_EQ(large[1], 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(large[2 + y * 64 + x], icon[2 + (y / 2) * 32 + x / 2]);
}

}  // namespace
}  // namespace desktop

// The layout scaled at load for the screen's resolution, which the launcher takes from Xft.dpi in the
// server's resource database: the font height becomes MulDiv(-19, dpi, 96); when the text height of "0"
// in it differs from 24, every edge and the client size scale by MulDiv(v, textHeight, 24).
#include <gtest/gtest.h>

#include <iostream>

#include "DesktopServer.h"

namespace desktop {
namespace {

constexpr int kClientWidth = 635, kClientHeight = 298;
constexpr int kEntryLeft = 226;
constexpr int kEntryTops[] = {83, 126, 169, 211, 254};
constexpr int kEntryHeight = 26;  // given by the menu binding after loading: not scaled

struct DpiCase {
    const char* name;
    std::string resources;  // the root's RESOURCE_MANAGER; empty: none at all
    int textHeight;         // expected; 0: derive it from the client size (the font is not known here)
};

class LauncherScaling : public ::testing::TestWithParam<DpiCase> {};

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
    XServer server({.resources = c.resources});
    Display* d = server.Client();
    MovePointer(d, 1, 1);
    Launcher launcher(server);
    const Window window = AwaitLauncherWindow(d, false);
    ASSERT_NE(window, 0u) << launcher.Output();
    const Box client = RootGeometry(d, window);

    int h = c.textHeight;
    if (h == 0) {
        for (int candidate = 1; candidate < 200 && h == 0; ++candidate)
            if (MulDiv(kClientWidth, candidate, 24) == client.width) h = candidate;
        ASSERT_NE(h, 0) << "no text height gives the client width " << client.width;
        std::cout << "[ note     ] " << c.name << ": text height of \"0\" is " << h << "\n";
    }
    EXPECT_EQ(client.width, MulDiv(kClientWidth, h, 24));
    EXPECT_EQ(client.height, MulDiv(kClientHeight, h, 24));

    // The client size seen on the screen: the window colour in its last column and row, the root's
    // black just beyond.
    EXPECT_EQ(ScreenPixel(d, client.x + client.width - 1, client.y + client.height - 1), kWindowColour);

    Probe probe{d, window, client, {}};
    MovePointer(d, 1, 1);
    Settle(d, window);
    const PointerImage standard = CurrentCursor(d);
    MovePointer(d, client.x + MulDiv(kEntryLeft, h, 24) + 30, client.y + MulDiv(kEntryTops[0], h, 24) + 13);
    Settle(d, window);
    probe.hand = CurrentCursor(d);
    ASSERT_NE(probe.hand, standard) << "no hand over entry 1";

    for (int i = 0; i < 5; ++i) {
        const int left = MulDiv(kEntryLeft, h, 24);
        const int top = MulDiv(kEntryTops[i], h, 24);
        const int bottom = top + kEntryHeight;  // exclusive
        SCOPED_TRACE("entry " + std::to_string(i + 1) + " expected at left " + std::to_string(left) + ", top " +
                     std::to_string(top) + ", height 26");
        EXPECT_TRUE(probe.IsHand(left, top));
        EXPECT_FALSE(probe.IsHand(left - 1, top + 13));
        EXPECT_FALSE(probe.IsHand(left + 20, top - 1));
        EXPECT_TRUE(probe.IsHand(left + 20, bottom - 1));
        EXPECT_FALSE(probe.IsHand(left + 20, bottom));
        // The right edge follows the caption's width in the scaled font, which only the font knows:
        // found by bisection and reported; it must leave room for the glyph and margin and stay inside.
        int inside = left + 40, outside = client.width;
        if (probe.IsHand(outside - 1, top + 13)) {
            inside = outside;
        } else {
            ASSERT_TRUE(probe.IsHand(inside, top + 13));
            while (outside - inside > 1) {
                const int mid = (inside + outside) / 2;
                (probe.IsHand(mid, top + 13) ? inside : outside) = mid;
            }
        }
        std::cout << "[ note     ] " << c.name << ": entry " << i + 1 << " spans columns " << left << " to "
                  << inside << " (width " << inside + 1 - left << ")\n";
        EXPECT_GT(inside + 1 - left, 40 + 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, LauncherScaling,
                         ::testing::Values(DpiCase{"no_resources", "", 24},
                                           DpiCase{"dpi96", "Xft.dpi:\t96\n", 24},
                                           DpiCase{"dpi120", "Xft.antialias:\t1\nXft.dpi:\t120\n", 31},
                                           DpiCase{"dpi144", "Xft.dpi:\t144\n", 0}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace desktop

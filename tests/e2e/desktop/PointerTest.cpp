// The real pointer over the launcher: the hand cursor over a menu entry, the default elsewhere, and the
// entry's yellow halo while it is hovered.
#include <gtest/gtest.h>

#include "DesktopServer.h"

namespace desktop {
namespace {

struct Bare {
    Bare() {
        MovePointer(server.Client(), 2, 2);  // nothing hovered at start-up
    }
    XServer server;
    std::optional<Launcher> launcher;
    Window window = 0;
    Box client;

    void Start() {
        launcher.emplace(server);
        window = AwaitLauncherWindow(server.Client(), false);
        if (window) client = RootGeometry(server.Client(), window);
    }
    void PointAt(int x, int y) const { MovePointer(server.Client(), client.x + x, client.y + y); }
    PointerImage CursorAt(int x, int y) const {
        PointAt(x, y);
        Settle(server.Client(), window);
        return CurrentCursor(server.Client());
    }
    // The cursor over the root, off the window: the desktop's default.
    PointerImage DefaultCursor() const {
        MovePointer(server.Client(), 2, 2);
        Settle(server.Client(), window);
        return CurrentCursor(server.Client());
    }
};

struct PointCase {
    const char* what;
    int x, y;
    bool hand;
};

// Entries (at 96 dpi): left 226, tops 83, 126, 169, 211, 254, 26 high, the label's width plus 40.
constexpr PointCase kPoints[] = {
    {"entry 1", 300, 95, true},
    {"banner", 300, 40, false},
    {"entry 2", 300, 138, true},
    {"product picture", 100, 180, false},
    {"entry 3", 300, 181, true},
    {"between entries 1 and 2", 300, 117, false},
    {"entry 4", 300, 223, true},
    {"right of Exit", 400, 266, false},
    {"Exit", 240, 266, true},
    {"left of entry 1", 225, 95, false},
    {"entry 1 top left", 226, 83, true},
    {"above entry 1", 300, 82, false},
    {"entry 1 bottom row", 230, 108, true},
    {"below entry 1", 230, 109, false},
    {"entry 5 left edge", 226, 279, true},
    {"bottom strip", 300, 292, false},
};

TEST(LauncherCursor, HandOverEntriesDefaultElsewhere) {
    Bare s;
    s.Start();
    ASSERT_NE(s.window, 0u) << s.launcher->Output();
    const PointerImage standard = s.DefaultCursor();
    ASSERT_GT(standard.width, 0);
    const PointerImage hand = s.CursorAt(300, 95);
    ASSERT_NE(hand, standard) << "no cursor of its own over entry 1";
    EXPECT_EQ(hand.width, 32);
    EXPECT_EQ(hand.height, 32);
    int opaque = 0;
    for (auto argb : hand.argb) opaque += ((argb >> 24) & 0xFF) == 0xFF;
    EXPECT_GT(opaque, 20) << "the hand cursor is (nearly) invisible";

    for (const auto& p : kPoints) {
        const PointerImage shown = s.CursorAt(p.x, p.y);
        if (p.hand)
            EXPECT_EQ(shown, hand) << p.what << " (" << p.x << ", " << p.y << ") does not show the hand";
        else
            EXPECT_EQ(shown, standard)
                << p.what << " (" << p.x << ", " << p.y << ") does not show the default";
    }
    // Off the window again: the desktop's own cursor.
    EXPECT_EQ(s.DefaultCursor(), standard);
}

// The yellow halo of one entry's band (the row of the entry, from the labels' column to the right edge).
struct Band {
    int top;
};
constexpr Band kBands[] = {{83}, {126}, {169}, {211}, {254}};

int YellowIn(const Bare& s, int entry) {
    const Band b = kBands[entry - 1];
    return CountColour(ScreenPixels(s.server.Client(), {s.client.x + 220, s.client.y + b.top, 635 - 220, 26}),
                       kHaloYellow);
}

TEST(LauncherHover, RealPointerLightsEntryOne) {
    Bare s;
    s.Start();
    ASSERT_NE(s.window, 0u) << s.launcher->Output();
    ASSERT_TRUE(Settle(s.server.Client(), s.window));
    for (int entry = 1; entry <= 5; ++entry)
        ASSERT_EQ(YellowIn(s, entry), 0) << "entry " << entry << " lit at start";

    s.PointAt(300, 95);
    ASSERT_TRUE(WaitUntil([&] { return YellowIn(s, 1) > 0; })) << "entry 1 did not light up";
    ASSERT_TRUE(Settle(s.server.Client(), s.window));
    for (int entry = 2; entry <= 5; ++entry) EXPECT_EQ(YellowIn(s, entry), 0) << "entry " << entry;
    // Yellow only in the halo: nothing of it above or below the entry's band.
    EXPECT_EQ(CountColour(ScreenPixels(s.server.Client(), {s.client.x, s.client.y, 635, 83}), kHaloYellow),
              0);
    EXPECT_EQ(
        CountColour(ScreenPixels(s.server.Client(), {s.client.x, s.client.y + 109, 635, 17}), kHaloYellow),
        0);
}

// Leaving the window for the desktop puts the lit entry out at once; back over the window, the entry
// under the pointer lights up.
struct ReturnCase {
    const char* what;
    int x, y;
    int litAfter;  // 0: none
};

class LauncherHoverLeaving : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(LauncherHoverLeaving, EntryGoesOutWhenThePointerLeaves) {
    const ReturnCase c = GetParam();
    Bare s;
    s.Start();
    ASSERT_NE(s.window, 0u) << s.launcher->Output();
    Display* d = s.server.Client();

    s.PointAt(300, 95);
    ASSERT_TRUE(WaitUntil([&] { return YellowIn(s, 1) > 0; })) << "entry 1 did not light up";

    // To a point outside the window (and its frame).
    MovePointer(d, s.client.x - 20, s.client.y - 20);
    EXPECT_TRUE(WaitUntil([&] { return YellowIn(s, 1) == 0; })) << "entry 1 still lit after the pointer left";
    ASSERT_TRUE(Settle(d, s.window, 3));

    // Back over the window.
    s.PointAt(c.x, c.y);
    for (int entry = 1; entry <= 5; ++entry) {
        if (entry == c.litAfter)
            EXPECT_TRUE(WaitUntil([&] { return YellowIn(s, entry) > 0; }))
                << c.what << ": entry " << entry << " not lit";
        else
            EXPECT_TRUE(WaitUntil([&] { return YellowIn(s, entry) == 0; }))
                << c.what << ": entry " << entry << " still lit";
    }
}

INSTANTIATE_TEST_SUITE_P(Returns, LauncherHoverLeaving,
                         ::testing::Values(ReturnCase{"background", 500, 280, 0},
                                           ReturnCase{"banner", 300, 40, 0},
                                           ReturnCase{"entry 2", 300, 138, 2},
                                           ReturnCase{"entry 1 again", 320, 100, 1}),
                         [](const auto& p) { return "case" + std::to_string(p.index); });

}  // namespace
}  // namespace desktop

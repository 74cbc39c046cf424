// The launcher's window as the window manager and the screen show it: a fixed frame, centred by its
// outer size, its names, its icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

#include "DesktopServer.h"

namespace desktop {
namespace {

constexpr int kClientWidth = 635;
constexpr int kClientHeight = 298;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Openbox handles client messages in order: once a harmless later request has taken effect, every
// request sent before it has been handled.
void SettleWindowManager(Display* display, Window window) {
    const long above = static_cast<long>(AtomNamed(display, "_NET_WM_STATE_ABOVE"));
    // Read before the request: a quick window manager may have toggled the state before a later read.
    const bool before = Contains(AtomListProperty(display, window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE");
    SendToRoot(display, window, "_NET_WM_STATE", {2 /* toggle */, above, 0, 2, 0});
    ASSERT_TRUE(WaitUntil([&] {
        return Contains(AtomListProperty(display, window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE") != before;
    })) << "openbox did not handle a state request";
}

struct Framed {
    XServer server{{.windowManager = true}};
    Launcher launcher{server};
    Window window = AwaitLauncherWindow(server.Client(), true);
};

TEST(LauncherFrame, WindowManagerOffersNeitherResizeNorMaximize) {
    Framed s;
    ASSERT_NE(s.window, 0u) << s.launcher.Output();
    Display* d = s.server.Client();
    auto actions = AtomListProperty(d, s.window, "_NET_WM_ALLOWED_ACTIONS");
    ASSERT_FALSE(actions.empty());
    for (const char* refused :
         {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
        EXPECT_FALSE(Contains(actions, refused)) << refused;
    for (const char* offered : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE"})
        EXPECT_TRUE(Contains(actions, offered)) << offered;

    // Openbox keeps minimising (and full screen) whatever the window asks for; recorded, not judged.
    for (const char* kept : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_FULLSCREEN"}) {
        ::testing::Test::RecordProperty(kept, Contains(actions, kept) ? "offered" : "not offered");
        std::cout << "[ note     ] openbox " << (Contains(actions, kept) ? "offers " : "does not offer ")
                  << kept << "\n";
    }

    // The size hints pin the client size.
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(d, s.window, &hints, &supplied));
    ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, kClientWidth);
    EXPECT_EQ(hints.max_width, kClientWidth);
    EXPECT_EQ(hints.min_height, kClientHeight);
    EXPECT_EQ(hints.max_height, kClientHeight);
}

// Every way of asking openbox to change the size leaves the window as it is.
enum class SizeRequest { MaximizeState, MoveResizeMessage, ClientResize, MaximizeButton, TitleDoubleClick };

class LauncherFrameRefuses : public ::testing::TestWithParam<SizeRequest> {};

TEST_P(LauncherFrameRefuses, SizeChange) {
    Framed s;
    ASSERT_NE(s.window, 0u) << s.launcher.Output();
    Display* d = s.server.Client();
    const Window frame = TopLevelAncestor(d, s.window);
    const Box frameBefore = RootGeometry(d, frame);
    const Box clientBefore = RootGeometry(d, s.window);
    ASSERT_EQ(clientBefore.width, kClientWidth);
    ASSERT_EQ(clientBefore.height, kClientHeight);

    switch (GetParam()) {
        case SizeRequest::MaximizeState:
            SendToRoot(d, s.window, "_NET_WM_STATE",
                       {1, static_cast<long>(AtomNamed(d, "_NET_WM_STATE_MAXIMIZED_VERT")),
                        static_cast<long>(AtomNamed(d, "_NET_WM_STATE_MAXIMIZED_HORZ")), 2, 0});
            break;
        case SizeRequest::MoveResizeMessage:  // gravity static, width and height given, from a pager
            SendToRoot(d, s.window, "_NET_MOVERESIZE_WINDOW",
                       {10 | (1 << 10) | (1 << 11) | (2 << 12), 0, 0, 900, 600});
            break;
        case SizeRequest::ClientResize:
            XResizeWindow(d, s.window, 900, 600);
            XSync(d, False);
            break;
        case SizeRequest::MaximizeButton:
            // Openbox's default theme: the title bar's buttons, right to left: close, maximise, iconify.
            Click(d, frameBefore.x + frameBefore.width - 27, frameBefore.y + 10);
            break;
        case SizeRequest::TitleDoubleClick:  // openbox's default binding maximises on a double click
            Click(d, frameBefore.x + frameBefore.width / 3, frameBefore.y + 10);
            Click(d, frameBefore.x + frameBefore.width / 3, frameBefore.y + 10);
            break;
    }
    SettleWindowManager(d, s.window);
    ASSERT_TRUE(Settle(d, s.window));

    EXPECT_EQ(RootGeometry(d, s.window).width, kClientWidth);
    EXPECT_EQ(RootGeometry(d, s.window).height, kClientHeight);
    EXPECT_EQ(RootGeometry(d, frame).width, frameBefore.width);
    EXPECT_EQ(RootGeometry(d, frame).height, frameBefore.height);
    auto state = AtomListProperty(d, s.window, "_NET_WM_STATE");
    EXPECT_FALSE(Contains(state, "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_FALSE(Contains(state, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    EXPECT_EQ(s.launcher.WaitExit(0ms), std::nullopt) << "the launcher ended";
}

INSTANTIATE_TEST_SUITE_P(Requests, LauncherFrameRefuses,
                         ::testing::Values(SizeRequest::MaximizeState, SizeRequest::MoveResizeMessage,
                                           SizeRequest::ClientResize, SizeRequest::MaximizeButton,
                                           SizeRequest::TitleDoubleClick));

// Openbox draws an iconify button on the frame and minimises the window with it, although the window
// asks for a frame that only moves and closes. What the button does is recorded here; the launcher
// must survive it and come back unchanged when restored.
TEST(LauncherFrame, IconifyButtonOfOpenboxAndRestore) {
    Framed s;
    ASSERT_NE(s.window, 0u) << s.launcher.Output();
    Display* d = s.server.Client();
    const Window frame = TopLevelAncestor(d, s.window);
    const Box frameBefore = RootGeometry(d, frame);
    Click(d, frameBefore.x + frameBefore.width - 43, frameBefore.y + 10);
    SettleWindowManager(d, s.window);
    auto wmState = LongProperty(d, s.window, "WM_STATE", AtomNamed(d, "WM_STATE"));
    const bool iconified = !wmState.empty() && wmState[0] == IconicState;
    ::testing::Test::RecordProperty("iconify_button", iconified ? "minimises" : "does nothing");
    std::cout << "[ note     ] openbox's iconify button " << (iconified ? "minimises" : "does not minimise")
              << " the launcher\n";
    if (iconified) {
        SendToRoot(d, s.window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0, 0, 0});
        ASSERT_TRUE(WaitUntil([&] {
            auto st = LongProperty(d, s.window, "WM_STATE", AtomNamed(d, "WM_STATE"));
            return !st.empty() && st[0] == NormalState;
        }));
    }
    ASSERT_NE(AwaitLauncherWindow(d, true), 0u);
    EXPECT_EQ(RootGeometry(d, frame), frameBefore);
    EXPECT_EQ(s.launcher.WaitExit(0ms), std::nullopt) << "the launcher ended";
}

// Centred by the outer size: the frame's corner at ((screen - outer) / 2), never negative.
struct ScreenCase {
    int width, height;
    bool windowManager;
};

class LauncherPlacement : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LauncherPlacement, CentredByOuterSize) {
    const ScreenCase c = GetParam();
    XServer server({.screen = std::to_string(c.width) + "x" + std::to_string(c.height) + "x24",
                    .windowManager = c.windowManager});
    Launcher launcher(server);
    Display* d = server.Client();
    const Window window = AwaitLauncherWindow(d, c.windowManager);
    ASSERT_NE(window, 0u) << launcher.Output();

    Frame extents;
    if (c.windowManager) {
        auto known = FrameExtents(d, window);
        ASSERT_TRUE(known);
        extents = *known;
    }
    const int outerWidth = kClientWidth + extents.left + extents.right;
    const int outerHeight = kClientHeight + extents.top + extents.bottom;
    const int left = std::max(0, (c.width - outerWidth) / 2);
    const int top = std::max(0, (c.height - outerHeight) / 2);

    const Window frame = TopLevelAncestor(d, window);
    // The place may be settled a moment after mapping; wait for it, then compare exactly.
    WaitUntil([&] { return RootGeometry(d, frame).x == left && RootGeometry(d, frame).y == top; }, 5s);
    const Box outer = RootGeometry(d, frame);
    EXPECT_EQ(outer.x, left);
    EXPECT_EQ(outer.y, top);
    if (c.windowManager) {
        EXPECT_EQ(outer.width, outerWidth);
        EXPECT_EQ(outer.height, outerHeight);
    }
    EXPECT_EQ(RootGeometry(d, window),
              (Box{left + extents.left, top + extents.top, kClientWidth, kClientHeight}));
    // Pixels: the visible bottom right corner of the client shows the window colour.
    const Box client = RootGeometry(d, window);
    const int cornerX = std::min(client.x + client.width, c.width) - 3;
    const int cornerY = std::min(client.y + client.height, c.height) - 3;
    EXPECT_EQ(ScreenPixel(d, cornerX, cornerY), kWindowColour);
}

INSTANTIATE_TEST_SUITE_P(Screens, LauncherPlacement,
                         ::testing::Values(ScreenCase{1024, 768, true}, ScreenCase{800, 600, true},
                                           ScreenCase{1280, 1024, true}, ScreenCase{1600, 900, true},
                                           ScreenCase{1024, 768, false}, ScreenCase{641, 301, false},
                                           ScreenCase{600, 280, false}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height) +
                                    (p.param.windowManager ? "_openbox" : "_bare");
                         });

// The title bar reads the window's caption; taskbars, switchers and WM_CLASS read the application's.
struct NameCase {
    const char* property;
    const char* type;  // STRING or UTF8_STRING
    std::string expected;
};

TEST(LauncherNames, TitleBarCaptionAndApplicationName) {
    Framed s;
    ASSERT_NE(s.window, 0u) << s.launcher.Output();
    Display* d = s.server.Client();
    const NameCase cases[] = {
        {"WM_NAME", "STRING", kLauncherTitle},
        {"_NET_WM_NAME", "UTF8_STRING", kLauncherTitle},
        {"_NET_WM_VISIBLE_NAME", "UTF8_STRING", kLauncherTitle},  // what openbox draws in the title bar
        {"WM_ICON_NAME", "STRING", "Setup"},
        {"_NET_WM_ICON_NAME", "UTF8_STRING", "Setup"},
        {"WM_CLASS", "STRING", std::string("setup\0Setup\0", 12)},  // the program's name, capitalised
    };
    for (const auto& c : cases) {
        WaitUntil([&] { return BytesProperty(d, s.window, c.property, AtomNamed(d, c.type)) == c.expected; },
                  2s);
        EXPECT_EQ(BytesProperty(d, s.window, c.property, AtomNamed(d, c.type)), c.expected) << c.property;
    }
    XClassHint hint = {};
    ASSERT_TRUE(XGetClassHint(d, s.window, &hint));
    EXPECT_STREQ(hint.res_name, "setup");
    EXPECT_STREQ(hint.res_class, "Setup");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

TEST(LauncherNames, IconHoldsA32By32Image) {
    Framed s;
    ASSERT_NE(s.window, 0u) << s.launcher.Output();
    Display* d = s.server.Client();
    auto data = LongPropertyOnceSet(d, s.window, "_NET_WM_ICON", XA_CARDINAL);
    ASSERT_GE(data.size(), 2u + 32 * 32);
    // The property is a list of (width, height, width * height ARGB words); find the 32x32 one.
    std::vector<unsigned long> image;
    for (std::size_t i = 0; i + 2 <= data.size();) {
        const long w = data[i], h = data[i + 1];
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        ASSERT_LE(i + 2 + static_cast<std::size_t>(w * h), data.size()) << "an icon runs past the property";
        if (w == 32 && h == 32)
            image.assign(data.begin() + static_cast<long>(i) + 2,
                         data.begin() + static_cast<long>(i) + 2 + 1024);
        i += 2 + static_cast<std::size_t>(w * h);
    }
    ASSERT_EQ(image.size(), 1024u) << "no 32x32 image in _NET_WM_ICON";
    int opaque = 0, transparent = 0;
    std::set<unsigned long> colours;
    for (unsigned long argb : image) {
        const unsigned long alpha = (argb >> 24) & 0xFF;
        if (alpha == 0xFF) ++opaque, colours.insert(argb & 0xFFFFFF);
        if (alpha == 0) ++transparent;
    }
    EXPECT_GT(opaque, 100) << "the icon is (nearly) empty";
    EXPECT_GT(transparent, 0) << "the icon's mask shows no transparent pixel";
    EXPECT_GE(colours.size(), 3u) << "the icon is flat";
}

}  // namespace
}  // namespace desktop

// The launcher used from the keyboard alone on a desktop, with the pointer off its window: under
// openbox, which gives a new window the keyboard, and without a window manager once the keyboard is
// offered with WM_TAKE_FOCUS as a manager offers it. Keys light the entries, Enter starts one (in the
// empty directory the start fails and says so on standard error and in a box, closed by the test),
// Escape ends with exit code 0; the keyboard taken away and given back keeps the selection.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "DesktopServer.h"

namespace desktop {
namespace {

constexpr std::uint32_t kFocusDot = 0x000005;  // the window colour inverted
// The entries' rows in client coordinates (left 226, 26 high), tops in order.
constexpr int kEntryTops[] = {83, 126, 169, 211, 254};
constexpr int kEntryWidths[] = {393, 336, 239, 345, 76};

enum class Desk { Openbox, NoManager };

class KeyboardOnADesktop : public ::testing::TestWithParam<Desk> {
protected:
    void SetUp() override {
        managed_ = GetParam() == Desk::Openbox;
        server_.emplace(ServerOptions{.windowManager = managed_});
        MovePointer(D(), 2, 2);  // off the window: nothing is hovered, and no keys follow the pointer
        BeforeTheStart();
        launcher_.emplace(*server_);
        window_ = AwaitLauncherWindow(D(), managed_);
        ASSERT_NE(window_, 0u) << launcher_->Output();
        ASSERT_TRUE(GiveKeyboard());
    }
    Display* D() const { return server_->Client(); }
    virtual void BeforeTheStart() {}

    // Openbox focuses the new window by itself; without a manager the test offers the keyboard as a
    // manager would. Either way the launcher takes it.
    bool GiveKeyboard() {
        if (!managed_) SendProtocol(D(), window_, "WM_TAKE_FOCUS", {CurrentTime});
        return WaitUntil([&] {
                   Window focus = 0;
                   int revert = 0;
                   XGetInputFocus(D(), &focus, &revert);
                   return focus == window_;
               }) &&
               Settle(D(), window_);
    }
    void Keys(const std::vector<KeySym>& keys) {
        for (KeySym k : keys) PressKeys(D(), {k});
        ASSERT_TRUE(Settle(D(), window_));
    }
    int Count(int entry, std::uint32_t colour) const {
        const Box client = RootGeometry(D(), window_);
        auto pixels = ScreenPixels(
            D(), {client.x + 226, client.y + kEntryTops[entry - 1], kEntryWidths[entry - 1], 26});
        return CountColour(pixels, colour);
    }
    // The entry drawn with the halo and the focus rectangle; 0 for none, -1 for more than one.
    int Lit() const {
        int lit = 0;
        for (int e = 1; e <= 5; ++e)
            if (Count(e, kHaloYellow) > 0 && Count(e, kFocusDot) > 0) lit = lit ? -1 : e;
        return lit;
    }
    bool AwaitLit(int entry) {
        return WaitUntil([&] { return Lit() == entry; });
    }
    // The box that says why the start failed, closed as its title bar's close would, and the keyboard
    // given back to the launcher.
    void DismissStartFailureBox() {
        const Window box = FindWindowByName(D(), "Setup");
        ASSERT_NE(box, 0u) << launcher_->Output();
        SendProtocol(D(), box, "WM_DELETE_WINDOW");
        ASSERT_TRUE(WaitUntil([&] { return FindWindowByName(D(), "Setup", 0ms) == 0; }));
        ASSERT_TRUE(GiveKeyboard());
    }

    bool managed_ = false;
    std::optional<XServer> server_;
    std::optional<Launcher> launcher_;
    Window window_ = 0;
};

TEST_P(KeyboardOnADesktop, KeysLightAndStartEntries) {
    Keys({XK_Down, XK_Down});
    EXPECT_TRUE(AwaitLit(2)) << Lit();
    Keys({XK_Return});
    EXPECT_TRUE(WaitUntil([&] {
        return launcher_->Output().find("cannot start Win32client\\setup.exe") != std::string::npos;
    })) << launcher_->Output();
    DismissStartFailureBox();
    Keys({XK_End});
    EXPECT_TRUE(AwaitLit(5)) << Lit();
    Keys({XK_Home, XK_3});
    EXPECT_TRUE(WaitUntil([&] {
        return launcher_->Output().find("cannot start Ferrolinker11\\setup.exe") != std::string::npos;
    })) << launcher_->Output();
    DismissStartFailureBox();
    EXPECT_TRUE(AwaitLit(3)) << Lit();
    EXPECT_FALSE(launcher_->WaitExit(0ms));
}

TEST_P(KeyboardOnADesktop, EscapeEndsWithExitCodeZero) {
    Keys({XK_Tab});
    ASSERT_TRUE(AwaitLit(1)) << Lit();
    PressKeys(D(), {XK_Escape});
    auto status = launcher_->WaitExit(30s);
    ASSERT_TRUE(status) << "the launcher is still running";
    ASSERT_TRUE(WIFEXITED(*status)) << launcher_->Output();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << launcher_->Output();
}

// The keyboard given to another client's window and back: the lit entry goes out and comes back
// where it was.
TEST_P(KeyboardOnADesktop, SelectionComesBackWithTheKeyboard) {
    Keys({XK_Down, XK_Down, XK_Down});
    ASSERT_TRUE(AwaitLit(3)) << Lit();
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    const Window other = XCreateWindow(D(), DefaultRootWindow(D()), 0, 0, 10, 10, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(D(), other);
    XSync(D(), False);
    EXPECT_TRUE(WaitUntil([&] {
        XSetInputFocus(D(), other, RevertToPointerRoot, CurrentTime);
        XSync(D(), False);
        return Lit() == 0;
    })) << Lit();
    XDestroyWindow(D(), other);
    if (managed_) XSetInputFocus(D(), window_, RevertToPointerRoot, CurrentTime);
    ASSERT_TRUE(GiveKeyboard());
    EXPECT_TRUE(AwaitLit(3)) << Lit();
    Keys({XK_Down});
    EXPECT_TRUE(AwaitLit(4)) << Lit();
}

INSTANTIATE_TEST_SUITE_P(Desks, KeyboardOnADesktop, ::testing::Values(Desk::Openbox, Desk::NoManager),
                         [](const auto& p) {
                             return std::string(p.param == Desk::Openbox ? "Openbox" : "NoManager");
                         });

// Enter held down across the start, repeating, is no press of the launcher's: once it has the
// keyboard the held key starts nothing, and the next key acts as ever.
class KeyHeldAcrossTheStart : public KeyboardOnADesktop {
protected:
    void BeforeTheStart() override {
        XkbSetAutoRepeatRate(D(), XkbUseCoreKbd, 100, 20);
        XAutoRepeatOn(D());
        XTestFakeKeyEvent(D(), XKeysymToKeycode(D(), XK_Return), True, CurrentTime);
        XSync(D(), False);
    }
    void TearDown() override { ReleaseEnter(); }
    void ReleaseEnter() {
        XTestFakeKeyEvent(D(), XKeysymToKeycode(D(), XK_Return), False, CurrentTime);
        XSync(D(), False);
    }
};

TEST_P(KeyHeldAcrossTheStart, StartsNothing) {
    XSelectInput(D(), window_, KeyPressMask);
    int presses = 0;
    const bool repeated = WaitUntil([&] {
        XEvent e;
        while (XCheckTypedWindowEvent(D(), window_, KeyPress, &e)) ++presses;
        return presses >= 3;
    });
    ReleaseEnter();
    if (!repeated) GTEST_SKIP() << "the server does not repeat held keys";
    Keys({XK_3});
    EXPECT_TRUE(WaitUntil([&] { return launcher_->Output().find("cannot start") != std::string::npos; }))
        << launcher_->Output();
    EXPECT_EQ(launcher_->Output().find("cannot start Stratalon50"), std::string::npos) << launcher_->Output();
    EXPECT_NE(launcher_->Output().find("cannot start Ferrolinker11\\setup.exe"), std::string::npos)
        << launcher_->Output();
}

INSTANTIATE_TEST_SUITE_P(Desks, KeyHeldAcrossTheStart, ::testing::Values(Desk::Openbox, Desk::NoManager),
                         [](const auto& p) {
                             return std::string(p.param == Desk::Openbox ? "Openbox" : "NoManager");
                         });

}  // namespace
}  // namespace desktop

// The launcher under a private X server, mostly without a window manager, driven by real XTest input
// and by what other clients do to its window: the hover and press states it shows are the true ones
// when the pointer leaves and when a press is cut off by an unmap or by minimising (under openbox);
// Alt+F4 and a window destroyed from outside end it.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>

#include "AppHarness.h"

namespace apptest {
namespace {

constexpr const char* kTitle = "Stratalon Setup Launcher";
constexpr int kWidth = 635, kHeight = 298;
constexpr std::uint32_t kWindowColour = Rgb(255, 255, 250);
constexpr std::uint32_t kHaloYellow = Rgb(255, 255, 0);
constexpr std::uint32_t kPressedBeige = Rgb(226, 216, 199);
constexpr Point kEntry1{286, 96}, kEntry2{286, 139}, kPicture{60, 150};
constexpr int kEntryLeft = 226, kEntry1Top = 83, kEntryHeight = 26;

// Without a window manager the launcher centres its client area on the 1024 x 768 screen.
constexpr Point kCentredOrigin{(1024 - kWidth) / 2, (768 - kHeight) / 2};

class PointerStateTest : public ::testing::Test {
protected:
    explicit PointerStateTest(e2e::XTestServerOptions options = {.stopSignal = SIGKILL}) : server_(options) {}
    Display* X() const { return server_.Client(); }

    // Starts the launcher and waits until its window shows its colour; false if it never does.
    bool Launch() {
        program_ = std::make_unique<Program>(SETUP_PROGRAM, medium_.Path(), server_.Name(),
                                             medium_.Scratch() + "/stderr.txt");
        window_ = AwaitWindow(X(), kTitle);
        if (!window_) return false;
        origin_ = ClientOrigin(X(), window_);
        return WaitUntil([&] { return At(630, 10) == kWindowColour; });
    }

    std::uint32_t At(int x, int y) const { return ScreenPixel(X(), origin_.x + x, origin_.y + y); }
    std::vector<std::uint32_t> Client() const {
        return ScreenPixels(X(), origin_.x, origin_.y, kWidth, kHeight);
    }
    int YellowPixels() const {
        auto pixels = Client();
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), kHaloYellow));
    }
    std::vector<std::uint32_t> Entry1Band() const {
        return ScreenPixels(X(), origin_.x + kEntryLeft, origin_.y + kEntry1Top, kWidth - kEntryLeft,
                            kEntryHeight);
    }
    bool PressedPictureShown() const {
        auto pixels = ScreenPixels(X(), origin_.x + 75, origin_.y + 100, 5, 171);
        return std::count(pixels.begin(), pixels.end(), kPressedBeige) > 0;
    }
    // The pointer to a client point, once the launcher has seen it arrive. Where the window is now:
    // under a window manager the launcher may still move its frame once after it first shows.
    void PointAt(Point p) {
        origin_ = ClientOrigin(X(), window_);
        MovePointer(X(), origin_.x + p.x, origin_.y + p.y);
        Settle(X(), window_, 1);
    }
    // What `xdotool windowunmap` and `windowmap` do, from the tests' own connection; under a window
    // manager, `xdotool windowminimize` and the map request that restores the window.
    void Unmap() const {
        XUnmapWindow(X(), window_);
        AwaitViewable(false);
    }
    void Iconify() const {
        XIconifyWindow(X(), window_, DefaultScreen(X()));
        AwaitViewable(false);
    }
    void Map() const {
        XMapWindow(X(), window_);
        AwaitViewable(true);
    }
    void AwaitViewable(bool viewable) const {
        XSync(X(), False);
        ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), window_) == viewable; }));
    }

    // Entry 1 lit, a left press on entry 1 or on the product picture, the window taken away while
    // it is held and the button released; back on screen, the window shows entry 1 lit but not
    // pressed (and no pressed picture), and the next single click on entry 1 starts its installer.
    void CutOffAPress(Point pressed, bool minimise) {
        ASSERT_TRUE(Launch()) << "launcher window not shown";
        PointAt(kEntry1);
        ASSERT_TRUE(WaitUntil([&] { return YellowPixels() > 0; })) << "entry 1 did not light up";
        const auto lit = Entry1Band();
        PointAt(pressed);
        Button(X(), 1, true);
        if (pressed.x == kPicture.x) {
            ASSERT_TRUE(WaitUntil([&] { return PressedPictureShown(); }));
        }
        if (minimise)
            Iconify();
        else
            Unmap();
        Button(X(), 1, false);
        Map();
        // A window manager may put the window back a little later than it maps it.
        ASSERT_TRUE(WaitUntil([&] {
            origin_ = ClientOrigin(X(), window_);
            return At(630, 10) == kWindowColour && At(5, 295) == kWindowColour;
        }));
        PointAt(kEntry1);
        EXPECT_TRUE(WaitUntil([&] { return Entry1Band() == lit; })) << "entry 1 not drawn lit and unpressed";
        EXPECT_FALSE(PressedPictureShown());
        EXPECT_TRUE(medium_.LogLines().empty()) << "the cut-off press started something";
        Click(X(), origin_.x + kEntry1.x, origin_.y + kEntry1.y);
        ASSERT_TRUE(WaitUntil([&] { return medium_.LogLines().size() == 1; }))
            << "the next click started nothing";
        EXPECT_EQ(medium_.LogLines()[0].substr(0, 12), "Stratalon50|");
        program_.reset();
        std::remove((medium_.Path() + "/install.log").c_str());
    }

    e2e::XTestServer server_;
    Medium medium_;
    std::unique_ptr<Program> program_;
    Window window_ = 0;
    Point origin_;
};

// The pointer comes to rest on an entry, or rests where the entry appears when the launcher starts;
// then it leaves the window for the desktop, and nothing stays lit.
TEST_F(PointerStateTest, LeavingTheWindowFromALitEntryLeavesNoYellow) {
    for (bool restingAtStart : {false, true}) {
        SCOPED_TRACE(restingAtStart ? "pointer resting where entry 1 appears"
                                    : "pointer brought onto entry 2");
        const Point entry = restingAtStart ? kEntry1 : kEntry2;
        MovePointer(X(), restingAtStart ? kCentredOrigin.x + entry.x : 2,
                    restingAtStart ? kCentredOrigin.y + entry.y : 2);
        ASSERT_TRUE(Launch()) << "launcher window not shown";
        ASSERT_EQ(origin_.x, kCentredOrigin.x);
        if (!restingAtStart) PointAt(entry);
        ASSERT_TRUE(WaitUntil([&] { return YellowPixels() > 0; })) << "the entry did not light up";
        MovePointer(X(), 2, 2);
        EXPECT_TRUE(WaitUntil([&] { return YellowPixels() == 0; }))
            << YellowPixels() << " yellow pixels left";
        program_.reset();
    }
}

TEST_F(PointerStateTest, APressCutOffByAnUnmapIsCancelled) {
    for (Point pressed : {kEntry1, kPicture}) {
        SCOPED_TRACE(pressed.x == kEntry1.x ? "press on entry 1" : "press on the product picture");
        CutOffAPress(pressed, false);
    }
}

class PointerStateUnderOpenbox : public PointerStateTest {
protected:
    PointerStateUnderOpenbox() : PointerStateTest({.windowManager = true, .stopSignal = SIGKILL}) {}
};

TEST_F(PointerStateUnderOpenbox, APressCutOffByMinimisingIsCancelled) {
    for (Point pressed : {kEntry1, kPicture}) {
        SCOPED_TRACE(pressed.x == kEntry1.x ? "press on entry 1" : "press on the product picture");
        CutOffAPress(pressed, true);
    }
}

// With no window manager to take the key, Alt+F4 reaches the window and closes it.
TEST_F(PointerStateTest, AltF4WithoutAWindowManagerEndsWithExitCodeZero) {
    ASSERT_TRUE(Launch()) << "launcher window not shown";
    PointAt({400, 20});
    XSetInputFocus(X(), window_, RevertToPointerRoot, CurrentTime);
    XSync(X(), False);
    Key(X(), XK_F4);
    EXPECT_TRUE(Settle(X(), window_, 1) && program_->Running()) << "F4 alone closed the launcher";
    const KeyCode alt = XKeysymToKeycode(X(), XK_Alt_L);
    XTestFakeKeyEvent(X(), alt, True, CurrentTime);
    Key(X(), XK_F4);
    XTestFakeKeyEvent(X(), alt, False, CurrentTime);
    XSync(X(), False);
    EXPECT_EQ(program_->WaitExit(), std::optional<int>(0));
}

// Another client destroys the window (`xdotool windowclose`): the launcher ends at once, saying why.
TEST_F(PointerStateTest, WindowDestroyedByAnotherClientEndsWithExitCodeOne) {
    ASSERT_TRUE(Launch()) << "launcher window not shown";
    XDestroyWindow(X(), window_);
    XSync(X(), False);
    EXPECT_EQ(program_->WaitExit(5s), std::optional<int>(1)) << "still running without its window";
    EXPECT_NE(program_->Stderr().find("setup: the window was destroyed by another client"), std::string::npos)
        << program_->Stderr();
}

}  // namespace
}  // namespace apptest

// The launcher program driven by the keyboard alone (real XTest keys on a private Xvfb without a
// window manager, where the keyboard follows the pointer): which entry the screen shows lit and
// focused after each sequence, which installers started, the exit code; held keys; the pointer and
// the keyboard together; and the pictures the pointer makes before any key.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "AppHarness.h"

namespace apptest {
namespace {

constexpr const char* kLauncherTitle = "Stratalon Setup Launcher";
constexpr std::uint32_t kBackground = Rgb(255, 255, 250);
constexpr std::uint32_t kBannerGreen = Rgb(0, 115, 0);
constexpr std::uint32_t kYellow = Rgb(255, 255, 0);
constexpr std::uint32_t kFocusDot = Rgb(0, 0, 5);  // the window colour inverted
constexpr Point kRest{400, 290};                   // in the window, off every entry and picture

// The entries' rectangles in client coordinates, and their installers' folders.
struct EntryBox {
    int x, y, width, height;
    const char* folder;  // nullptr for Exit
};
constexpr EntryBox kEntryBoxes[] = {{226, 83, 393, 26, "Stratalon50"},
                                    {226, 126, 336, 26, "Win32client"},
                                    {226, 169, 239, 26, "Ferrolinker11"},
                                    {226, 211, 345, 26, "adobe"},
                                    {226, 254, 76, 26, nullptr}};

void HoldKey(Display* display, KeySym key, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down, CurrentTime);
    XSync(display, False);
}

class KeyboardTest : public ::testing::Test {
protected:
    Display* X() const { return server_.Client(); }

    // Starts the launcher, waits until it is painted and rests the pointer in it.
    void Start() {
        const std::string err = medium_.Scratch() + "/stderr.txt";
        program_ = std::make_unique<Program>(SETUP_PROGRAM, medium_.Path(), server_.Name(), err);
        window_ = AwaitWindow(X(), kLauncherTitle);
        ASSERT_NE(window_, 0u);
        origin_ = ClientOrigin(X(), window_);
        ASSERT_TRUE(WaitUntil([&] {
            return ScreenPixel(X(), origin_.x + 630, origin_.y + 10) == kBackground &&
                   ScreenPixel(X(), origin_.x + 25, origin_.y + 61) == kBannerGreen;
        }));
        MoveTo(kRest);
    }
    void MoveTo(Point client) { MovePointer(X(), origin_.x + client.x, origin_.y + client.y); }
    void MoveOnto(int entry) {
        const EntryBox& e = kEntryBoxes[entry - 1];
        MoveTo({e.x + 60, e.y + 13});
    }
    int CountIn(const EntryBox& e, std::uint32_t colour) const {
        auto pixels = ScreenPixels(X(), origin_.x + e.x, origin_.y + e.y, e.width, e.height);
        return int(std::count(pixels.begin(), pixels.end(), colour));
    }
    int CountInWindow(std::uint32_t colour) const {
        auto pixels = ScreenPixels(X(), origin_.x, origin_.y, 635, 298);
        return int(std::count(pixels.begin(), pixels.end(), colour));
    }
    // The screen shows entry `lit` (0: none) with the halo and, when `dots`, the focus rectangle,
    // and no other entry lit.
    bool Shows(int lit, bool dots) const {
        for (int i = 1; i <= 5; ++i) {
            const EntryBox& e = kEntryBoxes[i - 1];
            if ((CountIn(e, kYellow) > 0) != (i == lit)) return false;
            if ((CountIn(e, kFocusDot) > 0) != (i == lit && dots)) return false;
        }
        return dots || CountInWindow(kFocusDot) == 0;
    }
    bool AwaitShows(int lit, bool dots) {
        return WaitUntil([&] { return Shows(lit, dots); });
    }
    std::string DescribeScreen() const {
        std::string s;
        for (int i = 1; i <= 5; ++i)
            s += " entry" + std::to_string(i) + ": halo " +
                 std::to_string(CountIn(kEntryBoxes[i - 1], kYellow)) + " dots " +
                 std::to_string(CountIn(kEntryBoxes[i - 1], kFocusDot));
        return s;
    }
    std::string LogLine(const char* folder) const { return std::string(folder) + "||" + medium_.Path(); }
    std::vector<std::string> AwaitLog(std::size_t count) const {
        return medium_.AwaitLogLines(count, [&] { Settle(X(), window_, 1); });
    }

    XServer server_;
    Medium medium_;
    std::unique_ptr<Program> program_;
    Window window_ = 0;
    Point origin_;
};

struct KeyCase {
    const char* name;
    std::vector<Chord> keys;
    int lit;                  // the entry shown lit and focused at the end (0: the program ended)
    int started;              // the entry whose installer started once (0: none)
    std::optional<int> exit;  // the exit code, when the program ends
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase kCases[] = {
    {"FirstDownShowsEntry1", {{XK_Down}}, 1, 0, {}},
    {"DownDownEnter", {{XK_Down}, {XK_Down}, {XK_Return}}, 2, 2, {}},
    {"UpWrapsAndEnterStartsEntry4", {{XK_Up}, {XK_Up}, {XK_Up}, {XK_Return}}, 4, 4, {}},
    {"TabsAndSpace", {{XK_Tab}, {XK_Tab}, {XK_Tab}, {XK_space}}, 3, 3, {}},
    {"HomeAfterEndAndKeypadEnter", {{XK_End}, {XK_Home}, {XK_KP_Enter}}, 1, 1, {}},
    {"Digit3", {{XK_3}}, 3, 3, {}},
    {"KeypadDigit4", {{XK_Num_Lock}, {XK_KP_4}, {XK_Num_Lock}}, 4, 4, {}},
    {"ShiftTabToExitAndEnter", {{XK_Shift_L, XK_Tab}, {XK_Shift_L, XK_Tab}, {XK_Return}}, 0, 0, 0},
    {"EndEnter", {{XK_End}, {XK_Return}}, 0, 0, 0},
    {"Digit5", {{XK_5}}, 0, 0, 0},
    {"Escape", {{XK_Escape}}, 0, 0, 0},
};

class KeySequences : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequences, LightStartAndEndAsTheTableSays) {
    const KeyCase& c = GetParam();
    Start();
    for (const Chord& chord : c.keys) PressChord(X(), chord);
    if (c.exit) {
        EXPECT_EQ(program_->WaitExit(), c.exit) << program_->Stderr();
        EXPECT_TRUE(medium_.LogLines().empty());
        return;
    }
    EXPECT_TRUE(AwaitShows(c.lit, true)) << DescribeScreen() << program_->Stderr();
    std::vector<std::string> expected;
    if (c.started) expected.push_back(LogLine(kEntryBoxes[c.started - 1].folder));
    EXPECT_EQ(c.started ? AwaitLog(1) : medium_.LogLines(), expected);
    EXPECT_TRUE(program_->Running());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySequences, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Enter held down repeats on the server (the test's own connection sees the repeats), yet the
// installer starts once; the next press starts it again.
TEST_F(KeyboardTest, HeldEnterStartsTheInstallerOncePerPress) {
    Start();
    PressChord(X(), {XK_Down});
    ASSERT_TRUE(AwaitShows(1, true)) << DescribeScreen();
    XSelectInput(X(), window_, KeyPressMask);
    XkbSetAutoRepeatRate(X(), XkbUseCoreKbd, 100, 20);
    XAutoRepeatOn(X());
    HoldKey(X(), XK_Return, true);
    int presses = 0;
    const bool repeated = WaitUntil([&] {
        XEvent e;
        while (XCheckTypedWindowEvent(X(), window_, KeyPress, &e)) ++presses;
        return presses >= 4;
    });
    HoldKey(X(), XK_Return, false);
    if (!repeated) GTEST_SKIP() << "the server does not repeat held keys";
    EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine("Stratalon50")});
    PressChord(X(), {XK_Return});
    EXPECT_EQ(AwaitLog(2), (std::vector<std::string>{LogLine("Stratalon50"), LogLine("Stratalon50")}));
}

// Space shows the pressed look while held and starts the installer at its release.
TEST_F(KeyboardTest, SpaceActsAtItsRelease) {
    Start();
    PressChord(X(), {XK_Down});
    PressChord(X(), {XK_Down});
    ASSERT_TRUE(AwaitShows(2, true)) << DescribeScreen();
    const EntryBox& e = kEntryBoxes[1];
    const auto lit = ScreenPixels(X(), origin_.x + e.x, origin_.y + e.y, e.width, e.height);
    HoldKey(X(), XK_space, true);
    EXPECT_TRUE(WaitUntil(
        [&] { return ScreenPixels(X(), origin_.x + e.x, origin_.y + e.y, e.width, e.height) != lit; }));
    EXPECT_TRUE(medium_.LogLines().empty());
    HoldKey(X(), XK_space, false);
    EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine("Win32client")});
    EXPECT_TRUE(WaitUntil(
        [&] { return ScreenPixels(X(), origin_.x + e.x, origin_.y + e.y, e.width, e.height) == lit; }));
}

// The pointer and the keyboard share the lit entry: a key shows, then moves away from, the entry
// under a resting pointer; a pointer move after keys takes the selection along.
TEST_F(KeyboardTest, PointerAndKeysShareTheLitEntry) {
    Start();
    MoveOnto(3);
    ASSERT_TRUE(AwaitShows(3, false)) << DescribeScreen();
    PressChord(X(), {XK_Down});
    EXPECT_TRUE(AwaitShows(3, true)) << DescribeScreen();
    PressChord(X(), {XK_Down});
    EXPECT_TRUE(AwaitShows(4, true)) << DescribeScreen();
    MoveOnto(2);
    EXPECT_TRUE(AwaitShows(2, true)) << DescribeScreen();
    MoveTo(kRest);
    PressChord(X(), {XK_Return});
    EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine("Win32client")});
    EXPECT_TRUE(Shows(2, true)) << DescribeScreen();
}

// Keys as fast as a script types them (xdotool with no delay): every press starts the installer.
TEST_F(KeyboardTest, EveryPressOfAFloodActs) {
    Start();
    PressChord(X(), {XK_Down});
    ASSERT_TRUE(AwaitShows(1, true)) << DescribeScreen();
    constexpr std::size_t kPresses = 200;
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "0"};
    argv.insert(argv.end(), kPresses, "Return");
    const std::string display = server_.Name();
    const pid_t xdotool = e2e::Spawn(argv, [&] { setenv("DISPLAY", display.c_str(), 1); });
    int status = 0;
    ASSERT_TRUE(WaitUntil([&] { return waitpid(xdotool, &status, WNOHANG) == xdotool; }, 30s))
        << "xdotool hangs";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(WaitUntil([&] { return medium_.LogLines().size() >= kPresses; }, 60s))
        << medium_.LogLines().size() << " of " << kPresses << " started";
    EXPECT_EQ(medium_.LogLines(), std::vector<std::string>(kPresses, LogLine("Stratalon50")));
}

// A key acts once per press the launcher saw go down. Held while the keyboard goes away and comes
// back (the pointer leaving and returning, with the focus on the pointer's root; the focus given
// elsewhere and back, as a window manager does) it repeats into the window again, but Enter started
// its installer once and Space, whose press the keyboard's going cut off, acts not. Entry 2's digit
// afterwards shows that every key before it has been handled.
struct HeldCase {
    const char* name;
    KeySym key;
    bool byPointer;  // the pointer takes the keyboard away; else the focus goes to the root
    int absences;
    bool startsEntry1;  // Enter's one start
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldAcrossTheKeyboardsAbsence : public KeyboardTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    void TakeKeyboardAway(bool byPointer) {
        if (byPointer)
            MovePointer(X(), 2, 2);
        else
            XSetInputFocus(X(), OtherWindow(), RevertToPointerRoot, CurrentTime);
        XSync(X(), False);
    }
    void GiveKeyboardBack(bool byPointer) {
        if (byPointer)
            MoveTo(kRest);
        else
            XSetInputFocus(X(), window_, RevertToPointerRoot, CurrentTime);
        XSync(X(), False);
    }
    // A small window of the test's own, in a corner, that takes the keyboard as another program would.
    Window OtherWindow() {
        if (other_) return other_;
        XSetWindowAttributes a = {};
        a.override_redirect = True;
        other_ = XCreateWindow(X(), DefaultRootWindow(X()), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect, &a);
        XMapWindow(X(), other_);
        EXPECT_TRUE(WaitUntil([&] { return Viewable(X(), other_); }));
        return other_;
    }
    Window other_ = 0;
    // Waits until the server has sent the window some repeats of the held key.
    bool AwaitRepeats(int count) {
        int presses = 0;
        return WaitUntil([&] {
            XEvent e;
            while (XCheckTypedWindowEvent(X(), window_, KeyPress, &e)) ++presses;
            return presses >= count;
        });
    }
};

TEST_P(HeldAcrossTheKeyboardsAbsence, ActsAtMostOnceAndSpaceNotAtAll) {
    const HeldCase& c = GetParam();
    Start();
    PressChord(X(), {XK_Down});
    ASSERT_TRUE(AwaitShows(1, true)) << DescribeScreen();
    XSelectInput(X(), window_, KeyPressMask);
    XkbSetAutoRepeatRate(X(), XkbUseCoreKbd, 100, 20);
    XAutoRepeatOn(X());
    HoldKey(X(), c.key, true);
    if (!AwaitRepeats(2)) GTEST_SKIP() << "the server does not repeat held keys";
    for (int i = 0; i < c.absences; ++i) {
        TakeKeyboardAway(c.byPointer);
        EXPECT_TRUE(AwaitShows(0, false))
            << "away " << i << DescribeScreen();  // no selection without the keyboard
        GiveKeyboardBack(c.byPointer);
        EXPECT_TRUE(AwaitShows(1, true)) << "back " << i << DescribeScreen();
        EXPECT_TRUE(AwaitRepeats(3)) << "back " << i;
    }
    HoldKey(X(), c.key, false);
    PressChord(X(), {XK_2});
    std::vector<std::string> expected;
    if (c.startsEntry1) expected.push_back(LogLine("Stratalon50"));
    expected.push_back(LogLine("Win32client"));
    EXPECT_TRUE(WaitUntil([&] {
        return medium_.LogLines().size() >= expected.size() && medium_.LogLines().back() == expected.back();
    }));
    EXPECT_EQ(medium_.LogLines(), expected);
}

const HeldCase kHeldCases[] = {
    {"EnterPointerAwayThreeTimes", XK_Return, true, 3, true},
    {"EnterFocusAwayThreeTimes", XK_Return, false, 3, true},
    {"SpacePointerAway", XK_space, true, 1, false},
    {"SpaceFocusAway", XK_space, false, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, HeldAcrossTheKeyboardsAbsence, ::testing::ValuesIn(kHeldCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A key held down before the launcher had the keyboard is not its press: Enter held while the
// program starts and the pointer then brings it the keyboard starts nothing, however it repeats.
TEST_F(KeyboardTest, AKeyDownBeforeTheKeyboardCameActsNot) {
    XkbSetAutoRepeatRate(X(), XkbUseCoreKbd, 100, 20);
    XAutoRepeatOn(X());
    MovePointer(X(), 2, 2);
    HoldKey(X(), XK_Return, true);
    Start();  // rests the pointer in the window: the keyboard comes with it
    XSelectInput(X(), window_, KeyPressMask);
    int presses = 0;
    const bool repeated = WaitUntil([&] {
        XEvent e;
        while (XCheckTypedWindowEvent(X(), window_, KeyPress, &e)) ++presses;
        return presses >= 3;
    });
    HoldKey(X(), XK_Return, false);
    if (!repeated) GTEST_SKIP() << "the server does not repeat held keys";
    PressChord(X(), {XK_2});
    EXPECT_TRUE(WaitUntil([&] { return !medium_.LogLines().empty(); }));
    EXPECT_EQ(medium_.LogLines(), std::vector<std::string>{LogLine("Win32client")}) << program_->Stderr();
}

// Without a window manager the keyboard follows the pointer: once the pointer has left, keys go to
// the root and the screen shows no selection; back in the window, the selection shows again.
TEST_F(KeyboardTest, SelectionShowsOnlyWhileTheWindowHasTheKeyboard) {
    Start();
    MoveOnto(3);
    PressChord(X(), {XK_Down});
    ASSERT_TRUE(AwaitShows(3, true)) << DescribeScreen();
    MovePointer(X(), 2, 2);
    EXPECT_TRUE(AwaitShows(0, false)) << DescribeScreen();
    PressChord(X(), {XK_Down});  // the root's key: the launcher never sees it
    MoveTo(kRest);
    EXPECT_TRUE(AwaitShows(3, true)) << DescribeScreen();
}

// Before any key the pointer lights only the entry under it, and no focus rectangle shows anywhere.
TEST_F(KeyboardTest, BeforeAnyKeyOnlyThePointerLights) {
    Start();
    for (int entry = 1; entry <= 5; ++entry) {
        MoveOnto(entry);
        EXPECT_TRUE(AwaitShows(entry, false)) << "entry " << entry << DescribeScreen();
    }
    MoveTo(kRest);
    EXPECT_TRUE(AwaitShows(0, false)) << DescribeScreen();
}

}  // namespace
}  // namespace apptest

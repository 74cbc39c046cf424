// End-to-end tests of the launcher program: the real executable on a private X server, observed only
// through what the server shows (window properties, pixels) and driven with real XTest input.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "AppHarness.h"

namespace apptest {
namespace {

// Windows are found by this exact WM_NAME. Several windows may bear it at once, as when the
// launcher is started twice.
constexpr const char* kLauncherTitle = "Stratalon Setup Launcher";
constexpr int kClientWidth = 635;
constexpr int kClientHeight = 298;
constexpr std::uint32_t kBackground = Rgb(255, 255, 250);
constexpr std::uint32_t kBannerGreen = Rgb(0, 115, 0);
// Compared as an exact pixel value, so a blended or slightly different shade does not count as the
// pressed picture.
constexpr std::uint32_t kPressedBeige = Rgb(226, 216, 199);

// Where a click on each menu entry lands, in client coordinates (left edge + 60, top + 13).
struct Entry {
    const char* folder;  // nullptr for the Exit entry
    int x, y;
};
constexpr Entry kEntries[] = {
    {"Stratalon50", 226 + 60, 83 + 13},    {"Win32client", 226 + 60, 126 + 13},
    {"Ferrolinker11", 226 + 60, 169 + 13}, {"adobe", 226 + 60, 211 + 13},
    {nullptr, 226 + 60, 254 + 13},
};

// Client points that show only the window colour: right of the banner, beside the pictures.
constexpr Point kBackgroundPoints[] = {{630, 10}, {630, 150}, {630, 290}, {5, 295}, {220, 20}};
// Client points on the banner's bar, where it still has the wordmark's green.
constexpr Point kBannerPoints[] = {{25, 58}, {25, 61}, {30, 65}};

// Each test has its own X server and medium, so log lines and windows of one test cannot reach
// another. The usual path is Start, AwaitLauncher, ClickClient with client coordinates, then
// AwaitLog or WaitExit for the effect. The Program is held by the test body rather than the
// fixture, so it is killed at the end of the body, while the medium and the server still exist.
class LauncherTest : public ::testing::Test {
protected:
    Display* X() const { return server_.Client(); }

    // An empty display means the fixture's own server; another value sends the program elsewhere
    // while X() still looks at the fixture's server. The caller must keep the returned object, as
    // destroying it kills the program.
    std::unique_ptr<Program> Start(const std::string& executable = SETUP_PROGRAM,
                                   const std::vector<std::string>& arguments = {},
                                   const std::string& display = "") {
        // The counter is raised before use, so the first start writes stderr1.txt and a second one
        // stderr2.txt; two programs running together keep separate files.
        const std::string err = medium_.Scratch() + "/stderr" + std::to_string(++started_) + ".txt";
        return std::make_unique<Program>(executable, medium_.Path(),
                                         display.empty() ? server_.Name() : display, err, arguments);
    }

    // Waits for the launcher window to be viewable and painted (its background showing); 0 if not.
    Window AwaitLauncher() {
        // A viewable window may still be unpainted, so finding it is only the first of two waits,
        // each with its own limit.
        Window window = AwaitWindow(X(), kLauncherTitle);
        if (!window) return 0;
        const Point origin = ClientOrigin(X(), window);
        // Two pixels must agree: the window colour at the right edge and the green of the banner's
        // bar. The background alone would pass before the banner is drawn.
        bool painted = WaitUntil([&] {
            return ScreenPixel(X(), origin.x + 630, origin.y + 10) == kBackground &&
                   ScreenPixel(X(), origin.x + 25, origin.y + 61) == kBannerGreen;
        });
        return painted ? window : 0;
    }

    void ClickClient(Window window, int x, int y, unsigned button = 1) {
        // The origin is read anew for each click, so the window must still exist when this is
        // called.
        const Point origin = ClientOrigin(X(), window);
        Click(X(), origin.x + x, origin.y + y, button);
    }

    // Whether the pressed picture shows: its columns 61 to 65, client x 75 to 79, y 100 to 270.
    bool PressedPictureShown(const Point& origin) const {
        auto pixels = ScreenPixels(X(), origin.x + 75, origin.y + 100, 5, 171);
        // A single matching pixel in the strip is enough; the picture need not fill it.
        return std::count(pixels.begin(), pixels.end(), kPressedBeige) > 0;
    }

    // The empty field between the two bars is the arguments. For adobe the line is "adobe||" and
    // the medium's path, so a match also proves that the installer got no arguments and ran in the
    // medium's directory.
    std::string LogLine(const std::string& folder) const { return folder + "||" + medium_.Path(); }

    // The count is a minimum: the result holds the whole log since the test began, so comparing it
    // with the expected list also catches extra starts.
    std::vector<std::string> AwaitLog(std::size_t count) const {
        return medium_.AwaitLogLines(count, [&] {
            // Pings each launcher window present at that moment, so starts already asked for have
            // begun before the log is judged. With no launcher window left, there is nothing to
            // ping.
            for (Window launcher : WindowsNamed(X(), kLauncherTitle)) Settle(X(), launcher, 1);
        });
    }

    // Members are destroyed in reverse order, so the medium goes before the server.
    XServer server_;
    Medium medium_;
    int started_ = 0;
};

TEST_F(LauncherTest, MapsTheLauncherWindowWithItsTitleClassAndClientSize) {
    auto program = Start();
    Window window = AwaitWindow(X(), kLauncherTitle);
    ASSERT_NE(window, 0u) << "no viewable window named \"" << kLauncherTitle << "\"";

    // Xlib allocates both strings and the caller frees them. They are copied and freed before the
    // comparisons, with null read as empty text.
    XClassHint hint = {};
    ASSERT_TRUE(XGetClassHint(X(), window, &hint));
    const std::string resName = hint.res_name ? hint.res_name : "";
    const std::string resClass = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    EXPECT_EQ(resName, "setup");
    EXPECT_EQ(resClass, "Setup");

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(X(), window, &attributes));
    EXPECT_EQ(attributes.width, kClientWidth);
    EXPECT_EQ(attributes.height, kClientHeight);
    EXPECT_TRUE(program->Running());
}

TEST_F(LauncherTest, ShowsTheBannerOnTheWindowColour) {
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u) << "launcher window not shown and painted";
    const Point origin = ClientOrigin(X(), window);
    // Colours are compared as text from Hex, so a failed check prints them in that form rather
    // than as plain integers.
    for (const Point& p : kBackgroundPoints)
        EXPECT_EQ(Hex(ScreenPixel(X(), origin.x + p.x, origin.y + p.y)), Hex(kBackground))
            << "background at client " << p.x << "," << p.y;
    for (const Point& p : kBannerPoints)
        EXPECT_EQ(Hex(ScreenPixel(X(), origin.x + p.x, origin.y + p.y)), Hex(kBannerGreen))
            << "banner bar at client " << p.x << "," << p.y;
    // The bar is 8 rows high: just above and below it lies background.
    EXPECT_EQ(Hex(ScreenPixel(X(), origin.x + 25, origin.y + 57)), Hex(kBackground));
    // Rows 58, 61 and 65 are checked for green above; rows 57 and 66 here pin the bar to 58
    // through 65, which is 8 rows.
    EXPECT_EQ(Hex(ScreenPixel(X(), origin.x + 25, origin.y + 66)), Hex(kBackground));
}

TEST_F(LauncherTest, DeleteWindowMessageEndsItWithExitCodeZero) {
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    const Atom deleteWindow = AtomNamed(X(), "WM_DELETE_WINDOW");
    Atom* list = nullptr;
    int count = 0;
    // The list belongs to the caller and is freed with XFree after the search. A window that sets
    // no protocols fails here, before the list is used.
    ASSERT_TRUE(XGetWMProtocols(X(), window, &list, &count));
    EXPECT_NE(std::find(list, list + count, deleteWindow), list + count) << "WM_DELETE_WINDOW not offered";
    if (list) XFree(list);

    // This is the message a window manager sends when the user closes a window; here the test
    // sends it itself.
    e2e::SendProtocol(X(), window, "WM_DELETE_WINDOW");
    EXPECT_EQ(program->WaitExit(), std::optional<int>(0));
    // The server may notice the closed connection a little after the process has ended, so the
    // window's disappearance is polled for. Either no such window or one that is not viewable will
    // do.
    EXPECT_TRUE(WaitUntil([&] {
        return WindowsNamed(X(), kLauncherTitle).empty() ||
               !Viewable(X(), WindowsNamed(X(), kLauncherTitle)[0]);
    }));
    EXPECT_TRUE(medium_.LogLines().empty());
}

TEST_F(LauncherTest, SecondStartOpensASecondWindow) {
    auto first = Start();
    ASSERT_NE(AwaitLauncher(), 0u);
    // Started after the first window is painted, so the second program meets one that is fully up.
    auto second = Start();
    // Adds one for each viewable window of that title; windows that exist but are not mapped do
    // not count.
    auto viewable = [&] {
        int n = 0;
        for (Window w : WindowsNamed(X(), kLauncherTitle)) n += Viewable(X(), w);
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] { return viewable() == 2; })) << "viewable launcher windows: " << viewable();
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(second->Running());
}

// Command lines that must make no difference.
const std::vector<std::vector<std::string>> kArgumentLists = {
    {"--help"},
    {"-display", ":99"},
    {"/S", "/quiet", "extra words"},
    {"Stratalon50\\setup.exe"},
};

// The parameter is an index into kArgumentLists.
class LauncherArgumentsTest : public LauncherTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LauncherArgumentsTest, ArgumentsChangeNothing) {
    auto program = Start(SETUP_PROGRAM, kArgumentLists[GetParam()]);
    // The window is looked for on the fixture's server, so the "-display :99" case also shows that
    // this argument does not redirect the program.
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u) << "launcher not shown with these arguments";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(X(), window, &attributes));
    EXPECT_EQ(attributes.width, kClientWidth);
    EXPECT_EQ(attributes.height, kClientHeight);
    EXPECT_TRUE(medium_.LogLines().empty()) << "started an installer by itself";
    // Clicking an installer and then Exit shows that the menu still works with these arguments,
    // beyond the window merely appearing.
    ClickClient(window, kEntries[2].x, kEntries[2].y);
    EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine("Ferrolinker11")});
    ClickClient(window, kEntries[4].x, kEntries[4].y);
    EXPECT_EQ(program->WaitExit(), std::optional<int>(0));
}

// The upper bound is exclusive: indices 0 to 3, one for each list. A list added to kArgumentLists
// is not tested until this bound is raised.
INSTANTIATE_TEST_SUITE_P(CommandLines, LauncherArgumentsTest, ::testing::Range<std::size_t>(0, 4));

class MissingDisplayTest : public LauncherTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingDisplayTest, NamesTheDisplayOnStderrAndExitsWithOne) {
    // The number is cut out between the colon and an optional dot. For ":986.0" the dot is at
    // index 4, so 3 characters from index 1 give "986"; ":987" has no dot and gives "987".
    const std::string display = GetParam();
    // The display number must not have a server: no socket for it.
    const std::string number =
        display.substr(1, display.find('.') == std::string::npos ? std::string::npos : display.find('.') - 1);
    struct stat info;
    // A failing stat is the wanted result: local X servers put their socket at this path, and one
    // found there would spoil the test's premise.
    ASSERT_NE(stat(("/tmp/.X11-unix/X" + number).c_str(), &info), 0) << display << " exists here";
    auto program = Start(SETUP_PROGRAM, {}, display);
    EXPECT_EQ(program->WaitExit(), std::optional<int>(1));
    // The name must appear as it was given, including a screen suffix such as ".0".
    EXPECT_NE(program->Stderr().find(display), std::string::npos) << "stderr: " << program->Stderr();
    EXPECT_TRUE(medium_.LogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Displays, MissingDisplayTest, ::testing::Values(":987", ":986.0"));

// How the error box is dismissed.
enum class Dismiss { EnterKey, Click };

// Runs a different executable, which reports a missing form resource in a message box instead of
// showing the launcher window.
class NoFormTest : public LauncherTest, public ::testing::WithParamInterface<Dismiss> {};

TEST_P(NoFormTest, ShowsApplicationErrorAndExitsWithOne) {
    auto program = Start(SETUP_NOFORM_PROGRAM);
    Window box = AwaitWindow(X(), "Application Error");
    ASSERT_NE(box, 0u) << "no \"Application Error\" window";
    EXPECT_TRUE(WindowsNamed(X(), kLauncherTitle).empty()) << "the launcher window exists";
    Settle(X(), box, 1);  // the box has handled its first events before the input
    EXPECT_TRUE(program->Running()) << "ended before the box was dismissed";

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(X(), box, &attributes));
    const Point origin = ClientOrigin(X(), box);
    if (GetParam() == Dismiss::EnterKey) {
        // Without a window manager the keyboard follows the pointer, so the pointer must be inside
        // the box before Enter is sent.
        MovePointer(X(), origin.x + attributes.width / 2, origin.y + attributes.height / 2);
        Key(X(), XK_Return);
    } else {
        // The OK button sits centred near the bottom of the box.
        Click(X(), origin.x + attributes.width / 2, origin.y + attributes.height - 22);
    }
    EXPECT_EQ(program->WaitExit(), std::optional<int>(1));
    // Read after the program has ended, so the text is complete. The first search stops at "at ",
    // leaving what follows unchecked.
    const std::string err = program->Stderr();
    EXPECT_NE(err.find("Exception EResNotFound in module setup_noform at "), std::string::npos) << err;
    EXPECT_NE(err.find("Resource TForm1 not found."), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Ways, NoFormTest, ::testing::Values(Dismiss::EnterKey, Dismiss::Click),
                         [](const auto& p) { return p.param == Dismiss::EnterKey ? "Enter" : "Click"; });

class InstallerEntryTest : public LauncherTest, public ::testing::WithParamInterface<int> {};

TEST_P(InstallerEntryTest, LeftClickStartsExactlyThatInstallerAndTheWindowStays) {
    const Entry& entry = kEntries[GetParam()];
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    ClickClient(window, entry.x, entry.y);
    EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine(entry.folder)});
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(Viewable(X(), window));
    // A second click starts it again: beside the first, out of the square a double click lies in.
    ClickClient(window, entry.x + 5, entry.y);
    // The log accumulates, so the first click's line is expected again along with the second.
    EXPECT_EQ(AwaitLog(2), (std::vector<std::string>{LogLine(entry.folder), LogLine(entry.folder)}));
    EXPECT_TRUE(program->Running());
}

// Index 4 is left out because it is Exit: its folder is null, and building a std::string from it
// here or in LogLine would be undefined behaviour.
INSTANTIATE_TEST_SUITE_P(Entries, InstallerEntryTest, ::testing::Range(0, 4),
                         [](const auto& p) { return std::string(kEntries[p.param].folder); });

TEST_F(LauncherTest, ExitEntryEndsWithExitCodeZero) {
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    ClickClient(window, kEntries[4].x, kEntries[4].y);
    EXPECT_EQ(program->WaitExit(), std::optional<int>(0));
    EXPECT_TRUE(medium_.LogLines().empty());
}

class OtherButtonTest : public LauncherTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(OtherButtonTest, ClickWithAnotherButtonStartsNothing) {
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    for (int i = 0; i < 4; ++i) ClickClient(window, kEntries[i].x, kEntries[i].y, GetParam());
    // Exit comes after the installers, since a program that wrongly ended on it would leave clicks
    // on the others untested.
    ClickClient(window, kEntries[4].x, kEntries[4].y, GetParam());
    // A left click afterwards proves that the earlier clicks have been handled.
    ClickClient(window, kEntries[3].x, kEntries[3].y);
    // One line in total means that the five earlier clicks started nothing.
    EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine("adobe")});
    EXPECT_TRUE(program->Running()) << "a non-left click on Exit ended the program";
}

// X numbers the buttons 1 left, 2 middle, 3 right.
INSTANTIATE_TEST_SUITE_P(Buttons, OtherButtonTest, ::testing::Values(3u, 2u),
                         [](const auto& p) { return p.param == 3u ? "Right" : "Middle"; });

// Points at the edges of the installer entries' rectangles (client coordinates) and what a left
// click there starts: the whole rectangle counts, the gaps between and beside the entries do not.
// Left, top and height are fixed; the width is the caption's measured width + 40, which depends on
// the font that renders it, so points near the right edge keep a margin of 10 pixels inside and 20
// outside the widths measured with the design font (394, 335, 228, 348).
struct EdgeCase {
    const char* name;
    int x, y;
    const char* folder;  // nullptr: nothing
};
// Rectangles are half-open: entry 1 starts at row 83 with height 26, so its last row is 108, and
// the gap point at 111 lies before entry 2's first row, 126. Entry 3 measures 228 wide from 226,
// so its right edge is 454 and the point at 474 is 20 beyond.
constexpr EdgeCase kEdgeCases[] = {
    {"Entry1TopLeft", 226, 83, "Stratalon50"},
    {"Entry1BottomRight", 226 + 394 - 10, 83 + 26 - 1, "Stratalon50"},
    {"Entry2RightOfCaption", 226 + 335 - 10, 126 + 13, "Win32client"},
    {"Entry3BottomLeft", 226, 169 + 26 - 1, "Ferrolinker11"},
    {"Entry4TopRight", 226 + 348 - 10, 211, "adobe"},
    {"GapBelowEntry1", 300, 83 + 26 + 2, nullptr},
    {"AboveEntry1", 300, 83 - 2, nullptr},
    {"RightOfEntry3", 226 + 228 + 20, 169 + 13, nullptr},
    {"LeftOfEntry2", 222, 126 + 13, nullptr},
};

class EntryEdgeTest : public LauncherTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EntryEdgeTest, LeftClickAtThePointStartsWhatTheRectangleSays) {
    const EdgeCase& edge = GetParam();
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    ClickClient(window, edge.x, edge.y);
    // A start can be waited for, but its absence cannot, so the two outcomes are proved
    // differently.
    if (edge.folder) {
        EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine(edge.folder)});
    } else {
        // A click on the Exit entry afterwards proves that the first click has been handled.
        ClickClient(window, kEntries[4].x, kEntries[4].y);
        EXPECT_EQ(program->WaitExit(), std::optional<int>(0));
        EXPECT_EQ(medium_.LogLines(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Points, EntryEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Settling after each step lets the launcher handle the move, the press and the leaving separately
// before the next input. The last click, on entry 2, shows that the release was handled: its line
// alone in the log means entry 1 did not start.
TEST_F(LauncherTest, PressOnAnEntryReleasedOutsideItStartsNothing) {
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    const Point origin = ClientOrigin(X(), window);
    MovePointer(X(), origin.x + kEntries[0].x, origin.y + kEntries[0].y);
    Settle(X(), window, 1);
    Button(X(), 1, true);
    Settle(X(), window, 1);
    MovePointer(X(), origin.x + 300, origin.y + 117);  // the gap below entry 1
    Settle(X(), window, 1);
    Button(X(), 1, false);
    ClickClient(window, kEntries[1].x, kEntries[1].y);
    EXPECT_EQ(AwaitLog(1), std::vector<std::string>{LogLine("Win32client")});
}

// While a button is held, X keeps sending pointer events to the window that got the press, so the
// release at 2,2 still reaches the launcher.
TEST_F(LauncherTest, LeftPressOnThePictureReleasedOutsideTheWindowHidesThePressedPicture) {
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    const Point origin = ClientOrigin(X(), window);
    auto beigeShown = [&] { return PressedPictureShown(origin); };
    // On the picture, but left of the strip at x 75 to 79 that PressedPictureShown reads.
    MovePointer(X(), origin.x + 60, origin.y + 150);
    Settle(X(), window, 1);
    Button(X(), 1, true);
    EXPECT_TRUE(WaitUntil(beigeShown)) << "press did not show the pressed picture";
    MovePointer(X(), origin.x + 120, origin.y + 200);  // over the pressed picture
    ASSERT_GT(origin.x, 10) << "point 2,2 would not be outside the window";
    MovePointer(X(), 2, 2);  // outside the window
    Settle(X(), window, 1);
    // Checked once without waiting: the move has been settled, and the picture must still be
    // there, not come back later.
    EXPECT_TRUE(beigeShown()) << "moving with the button held hid the pressed picture";
    Button(X(), 1, false);
    EXPECT_TRUE(WaitUntil([&] { return !beigeShown(); })) << "release outside did not hide it";
}

class PressedPictureTest : public LauncherTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(PressedPictureTest, PressShowsThePressedPictureAndReleaseHidesIt) {
    auto program = Start();
    Window window = AwaitLauncher();
    ASSERT_NE(window, 0u);
    const Point origin = ClientOrigin(X(), window);
    auto beigeShown = [&] { return PressedPictureShown(origin); };
    // A baseline: without it, beige already on the screen would make the wait after the press pass
    // at once.
    EXPECT_FALSE(beigeShown()) << "pressed picture visible before any press";
    // Well left of the menu entries, which begin at x 226, so the press must leave the log empty.
    MovePointer(X(), origin.x + 60, origin.y + 150);
    Settle(X(), window, 1);
    Button(X(), GetParam(), true);
    EXPECT_TRUE(WaitUntil(beigeShown)) << "press did not show the pressed picture";
    Button(X(), GetParam(), false);
    EXPECT_TRUE(WaitUntil([&] { return !beigeShown(); })) << "release did not hide the pressed picture";
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(medium_.LogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, PressedPictureTest, ::testing::Values(1u, 3u),
                         [](const auto& p) { return p.param == 1u ? "Left" : "Right"; });

}  // namespace
}  // namespace apptest

// The Win32 backend's rules without Windows: window messages as the window procedure gets them become
// the events the X11 backend would give for the same input, presses take and give back the capture and
// end when the capture is taken away; windows go to the centre of the start monitor's work area.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "win/backend/win32/Win32Input.h"
#include "win/backend/win32/Win32Placement.h"
#include "win/base/Codes.h"

namespace {

using namespace win;
using namespace win::backend;
using namespace win::backend::win32;
using Capture = PointerState::Capture;

// Feeds hand-made native messages and monitor rectangles to the backend's translation and
// placement functions and compares what they return, so no window is created. Pointer messages go
// through a PointerState that remembers presses, so the steps of one case build on each other and
// must run in order; key and focus messages are translated one by one without such memory. Message
// fills in what the messages have in common. Coordinates packs a client point into lParam as
// Windows does, x in the low 16 bits and y in the high 16, each cut to 16 bits: -5 becomes 0xFFFB.
constexpr std::intptr_t Coordinates(int x, int y) {
    return std::intptr_t(std::uint16_t(x) | (std::uint32_t(std::uint16_t(y)) << 16));
}
// Bit 29 of a key message's lParam, which Windows sets while Alt is held.
constexpr std::intptr_t kAltHeld = std::intptr_t(1) << 29;

// The time and the client origin are not zero, so that a test can see whether they reach the
// event.
NativeMessage Message(InputMessage m, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
    NativeMessage n;
    n.message = std::uint32_t(m);
    n.wParam = wParam;
    n.lParam = lParam;
    n.time = 1234;
    n.clientOrigin = {100, 200};
    return n;
}

// One step of a pointer sequence: the message, and what it must give.
struct PointerStep {
    NativeMessage message;
    std::optional<EventKind> kind;  // no event when empty
    // Compared only when an event is expected; 0 is for events that belong to no single button,
    // such as Motion.
    int button = 0;
    std::uint32_t buttons = 0;  // held just before the event
    // A step that names no capture thereby asserts that none is taken or given back.
    Capture capture = Capture::Keep;
    // Decides what CaptureChanged means while a button is held: true gives PointerLost, false
    // gives no event and leaves the press going.
    bool capturedElsewhere = true;
};

struct PointerCase {
    const char* name;
    std::vector<PointerStep> steps;
};

// GoogleTest finds this function by the argument's namespace and prints the name in its messages
// instead of the struct's bytes.
void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

// For presses and releases, wParam has the buttons held after the change, but the event must
// report those held before it. With two buttons, RButtonDown arrives with MK_LBUTTON | MK_RBUTTON
// and reports MK_LBUTTON; LButtonUp then arrives with MK_RBUTTON and reports both. The first press
// takes the capture and the last release gives it back.
const PointerCase kPointerCases[] = {
    {"ClickTakesAndGivesBackTheCapture",
     {{Message(InputMessage::LButtonDown, MK_LBUTTON, Coordinates(5, 6)), EventKind::ButtonDown, 1, 0,
       Capture::Take},
      {Message(InputMessage::LButtonUp, 0, Coordinates(5, 6)), EventKind::ButtonUp, 1, MK_LBUTTON,
       Capture::Give}}},
    {"TwoButtonsHoldTheCaptureUntilTheLastRelease",
     {{Message(InputMessage::LButtonDown, MK_LBUTTON), EventKind::ButtonDown, 1, 0, Capture::Take},
      {Message(InputMessage::RButtonDown, MK_LBUTTON | MK_RBUTTON), EventKind::ButtonDown, 3, MK_LBUTTON},
      {Message(InputMessage::LButtonUp, MK_RBUTTON), EventKind::ButtonUp, 1, MK_LBUTTON | MK_RBUTTON},
      {Message(InputMessage::RButtonUp, 0), EventKind::ButtonUp, 3, MK_RBUTTON, Capture::Give}}},
    {"MiddleButtonIsButtonTwo",
     {{Message(InputMessage::MButtonDown, MK_MBUTTON), EventKind::ButtonDown, 2, 0, Capture::Take},
      {Message(InputMessage::MButtonUp, 0), EventKind::ButtonUp, 2, MK_MBUTTON, Capture::Give}}},
    {"AReleaseOfAPressMadeElsewhereIsNoInput", {{Message(InputMessage::LButtonUp, 0), std::nullopt}}},
    {"CaptureTakenAwayEndsThePressWithoutItsRelease",
     {{Message(InputMessage::LButtonDown, MK_LBUTTON), EventKind::ButtonDown, 1, 0, Capture::Take},
      {Message(InputMessage::CaptureChanged), EventKind::PointerLost},
      {Message(InputMessage::LButtonUp, 0), std::nullopt}}},
    {"CaptureGivenBackByTheReleaseIsNoLoss",
     {{Message(InputMessage::LButtonDown, MK_LBUTTON), EventKind::ButtonDown, 1, 0, Capture::Take},
      {Message(InputMessage::LButtonUp, 0), EventKind::ButtonUp, 1, MK_LBUTTON, Capture::Give},
      {Message(InputMessage::CaptureChanged), std::nullopt}}},
    {"CaptureMovingToTheWindowItselfIsNoLoss",
     {{Message(InputMessage::LButtonDown, MK_LBUTTON), EventKind::ButtonDown, 1, 0, Capture::Take},
      {Message(InputMessage::CaptureChanged), std::nullopt, 0, 0, Capture::Keep, false},
      {Message(InputMessage::LButtonUp, 0), EventKind::ButtonUp, 1, MK_LBUTTON, Capture::Give}}},
    {"MotionWithAButtonHeld",
     {{Message(InputMessage::MouseMove, MK_LBUTTON, Coordinates(1, 2)), EventKind::Motion, 0, MK_LBUTTON}}},
    {"Leave", {{Message(InputMessage::MouseLeave), EventKind::Leave}}},
};

class PointerSequences : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerSequences, GiveTheEventsAndCaptureOfTheTable) {
    // One state for the whole case: a release gives an event only if this state saw its press.
    PointerState state;
    int index = 0;
    for (const PointerStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        const PointerState::Result r = state.Translate(step.message, step.capturedElsewhere);
        // Stops the test on a mismatch, because the checks below dereference both optionals.
        ASSERT_EQ(r.event.has_value(), step.kind.has_value());
        // Checked before the skip, so that a message without an event is also seen to leave the
        // capture alone.
        EXPECT_EQ(r.capture, step.capture);
        if (!step.kind) continue;
        EXPECT_EQ(r.event->kind, *step.kind);
        EXPECT_EQ(r.event->button, step.button);
        EXPECT_EQ(r.event->buttons, step.buttons);
    }
}

// The names become parts of test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Win32, PointerSequences, ::testing::ValuesIn(kPointerCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Win32Pointer, CoordinatesAreSignedClientPointsAndScreenPointsFollowTheClientOrigin) {
    PointerState state;
    const auto r =
        state.Translate(Message(InputMessage::MouseMove, MK_SHIFT | MK_CONTROL, Coordinates(-5, 300)));
    ASSERT_TRUE(r.event);
    EXPECT_EQ(r.event->x, -5);
    EXPECT_EQ(r.event->y, 300);
    // The client origin from Message plus the client point: 100 - 5 = 95 and 200 + 300 = 500.
    EXPECT_EQ(r.event->screenX, 95);
    EXPECT_EQ(r.event->screenY, 500);
    EXPECT_EQ(r.event->modifiers, MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(r.event->time, 1234u);
}

// The system reports the pointer leaving once per request: it is asked again after each leave.
TEST(Win32Pointer, AsksToHearOfTheLeaveOncePerEntry) {
    PointerState state;
    std::vector<bool> asked;
    // The first move enters the window, the second is already inside, the leave asks for nothing,
    // and the move after it is a new entry.
    for (InputMessage m : {InputMessage::MouseMove, InputMessage::MouseMove, InputMessage::MouseLeave,
                           InputMessage::MouseMove})
        asked.push_back(state.Translate(Message(m)).trackLeave);
    EXPECT_EQ(asked, (std::vector<bool>{true, false, false, true}));
}

struct KeyCase {
    InputMessage message;
    std::uintptr_t virtualKey;
    std::intptr_t lParam;
    // Empty when the key must give no event; alt is then not looked at.
    std::optional<EventKind> kind;
    bool alt = false;
};

// The function keys end at F12: VK_F1 + 11 gives an event and VK_F1 + 12 none.
TEST(Win32Keys, TheKeysTheX11BackendReportsAndNoOthers) {
    const KeyCase cases[] = {
        {InputMessage::KeyDown, 'A', 0, EventKind::KeyDown},
        {InputMessage::KeyUp, VK_RETURN, 0, EventKind::KeyUp},
        {InputMessage::KeyDown, '7', 0, EventKind::KeyDown},
        {InputMessage::KeyDown, VK_NUMPAD0 + 9, 0, EventKind::KeyDown},
        {InputMessage::KeyDown, VK_F1 + 11, 0, EventKind::KeyDown},
        {InputMessage::KeyDown, VK_F1 + 12, 0, std::nullopt},  // F13
        {InputMessage::KeyDown, VK_TAB, 0, EventKind::KeyDown},
        {InputMessage::KeyDown, VK_LEFT, 0, EventKind::KeyDown},
        {InputMessage::KeyDown, VK_SHIFT, 0, std::nullopt},
        {InputMessage::KeyDown, 0x12, 0, std::nullopt},  // Alt itself
        {InputMessage::KeyDown, 0x2E, 0, std::nullopt},  // Delete
        {InputMessage::SysKeyDown, VK_F4, kAltHeld, EventKind::KeyDown, true},
        {InputMessage::SysKeyUp, VK_F4, kAltHeld, EventKind::KeyUp, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.virtualKey));
        NativeMessage m = Message(c.message, c.virtualKey, c.lParam);
        // The modifiers come in a field of their own, because a key message's wParam is taken up
        // by the virtual key.
        m.keyModifiers = MK_SHIFT;
        const auto e = TranslateKeyOrFocus(m);
        ASSERT_EQ(e.has_value(), c.kind.has_value());
        if (!e) continue;
        EXPECT_EQ(e->kind, *c.kind);
        EXPECT_EQ(e->key, c.virtualKey);
        EXPECT_EQ(e->alt, c.alt);
        EXPECT_EQ(e->modifiers, MK_SHIFT);
    }
}

// Pointer messages give nullopt here, since they need the memory of PointerState.
TEST(Win32Keys, FocusMessagesGiveFocusEvents) {
    EXPECT_EQ(TranslateKeyOrFocus(Message(InputMessage::SetFocus))->kind, EventKind::FocusGained);
    EXPECT_EQ(TranslateKeyOrFocus(Message(InputMessage::KillFocus))->kind, EventKind::FocusLost);
    EXPECT_FALSE(TranslateKeyOrFocus(Message(InputMessage::MouseMove)));
}

// The position asked for is worked out from the whole screen; PlaceOuter must correct it for the
// monitor's work area.
struct PlacementCase {
    const char* name;
    TPoint asked;
    TSize outer;
    MonitorAreas monitor;
    TPoint placed;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// The window tree centres the launcher with integer halves, and clamps at 0 a window larger than the screen.
TPoint CentredOnScreen(TSize outer, TRect screen) {
    // For 641 x 327 on 1024 x 768: 383 / 2 = 191 and 441 / 2 = 220, both rounded down.
    return {screen.Left + (screen.Width() - outer.cx) / 2, screen.Top + (screen.Height() - outer.cy) / 2};
}

// The whole screen, then the work area, here 40 pixels shorter at the bottom.
const MonitorAreas kTaskbarBelow = {{0, 0, 1024, 768}, {0, 0, 1024, 728}};
const MonitorAreas kTaskbarLeft = {{0, 0, 1920, 1080}, {62, 0, 1920, 1080}};
// Its left edge is 1920, so an offset inside the monitor has to be added to that and not to 0.
const MonitorAreas kSecondMonitor = {{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}};
constexpr TSize kLauncher = {641, 327};
constexpr TSize kOdd = {640, 326};

// A position that is exactly the screen's centre is centred anew in the work area: {191, 220}
// becomes {191, 200}, since (728 - 327) / 2 = 200. Another position moves only as far as it must:
// a 320 x 140 box at {900, 700} would reach 1220 and 840, so it goes back to 1024 - 320 = 704 and
// 728 - 140 = 588. A window too large for the work area starts at its upper left corner.
const PlacementCase kPlacementCases[] = {
    {"CentredInTheWorkAreaAboveTheTaskbar",
     CentredOnScreen(kLauncher, kTaskbarBelow.screen),
     kLauncher,
     kTaskbarBelow,
     {191, 200}},
    {"CentredBesideATaskbarOnTheLeft",
     CentredOnScreen(kOdd, kTaskbarLeft.screen),
     kOdd,
     kTaskbarLeft,
     {62 + 609, 377}},
    {"CentredOnTheSecondMonitor",
     CentredOnScreen(kLauncher, kSecondMonitor.screen),
     kLauncher,
     kSecondMonitor,
     {1920 + 319, 328}},
    {"LargerThanTheScreenAtTheWorkAreasCorner", {0, 0}, {2000, 1200}, kTaskbarLeft, {62, 0}},
    {"ABoxOverItsOwnerStaysWhereAsked", {300, 250}, {320, 140}, kTaskbarBelow, {300, 250}},
    {"ABoxReachingOutComesIntoTheWorkArea", {900, 700}, {320, 140}, kTaskbarBelow, {704, 588}},
    {"ABoxOverTheTaskbarOnTheLeftComesOut", {10, 100}, {320, 140}, kTaskbarLeft, {62, 100}},
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PutsTheOuterCornerWhereTheTableSays) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(PlaceOuter(c.asked, c.outer, c.monitor), c.placed);
}

INSTANTIATE_TEST_SUITE_P(Win32, Placement, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& c) { return std::string(c.param.name); });

// An empty client at the origin grows to this rectangle when the frame is added, so the left and
// top sides are negative and change sign: -26 becomes 26.
TEST(Win32Frame, ExtentsAreWhatTheAdjustedEmptyClientReachesOnEachSide) {
    const FrameExtents f = ExtentsOfAdjusted({-3, -26, 3, 3});
    EXPECT_EQ(f.left, 3);
    EXPECT_EQ(f.right, 3);
    EXPECT_EQ(f.top, 26);
    EXPECT_EQ(f.bottom, 3);
}

// 0 stands for a resolution that is not known; with neither known, 96 is used.
TEST(Win32Dpi, TheMonitorsResolutionWhereKnownElseTheScreens) {
    EXPECT_EQ(ChooseDpi(144, 96), 144);
    EXPECT_EQ(ChooseDpi(0, 120), 120);
    EXPECT_EQ(ChooseDpi(0, 0), 96);
}

}  // namespace

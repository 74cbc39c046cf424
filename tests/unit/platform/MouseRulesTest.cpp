// Press, capture, click marking, double clicks, the other buttons, cancel mode and hit testing.
#include <regex>

#include "PlatformFixture.h"
#include "vcl/ExtCtrls.h"

namespace platform_test {
namespace {

// One scripted action of the user or the window system. The fields default to 0, so a kind without
// an operand can be written as Step{Step::Grab}, and Play reads neither x nor y for it.
struct Step {
    // Unmap, Map: another client takes the form's window off the screen and puts it back. Grab, Ungrab:
    // another client holds the pointer. Unseen: the button comes up where no window of ours sees it.
    enum Kind { Move, Press, Release, Wait, Unmap, Map, Grab, Ungrab, Unseen } kind;
    int x = 0, y = 0;  // Move: a client point of the form; Press/Release/Unseen: the button; Wait: ms
};
Step MoveStep(int x, int y) { return {Step::Move, x, y}; }
Step PressStep(int button) { return {Step::Press, button}; }
Step ReleaseStep(int button) { return {Step::Release, button}; }
Step WaitStep(int ms) { return {Step::Wait, ms}; }
Step UnseenReleaseStep(int button) { return {Step::Unseen, button}; }
constexpr Step kUnmap{Step::Unmap}, kMap{Step::Map}, kGrab{Step::Grab}, kUngrab{Step::Ungrab};

// Adds a step player and a log filter to the form with probes A and B. Play handles messages after
// each step, so a test that needs several inputs waiting in the queue at once has to drive the
// backend itself, as the queued release test does.
class MouseRulesTest : public FormTest {
protected:
    // Runs the steps, processing the messages after each, as a user slower than the program would.
    void Play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.kind) {
                case Step::Move:
                    // Steps use the form's client points while the probes log their own: (20,20)
                    // on the form is logged by A, whose corner is at (10,10), as (10,10).
                    MoveTo(s.x, s.y);
                    break;
                case Step::Press:
                    headless->Press(s.x);
                    break;
                case Step::Release:
                    headless->Release(s.x);
                    break;
                case Step::Wait:
                    headless->Advance(s.x);
                    break;
                case Step::Unmap:
                    headless->UnmapByOther(window);
                    break;
                case Step::Map:
                    headless->MapByOther(window);
                    break;
                case Step::Grab:
                    headless->GrabByOther();
                    break;
                case Step::Ungrab:
                    headless->UngrabByOther();
                    break;
                case Step::Unseen:
                    headless->ReleaseUnseen(s.x);
                    break;
            }
            // Handling the press here, before the next step moves the pointer, is what lets the
            // pressed control take the capture while the pointer is still over it.
            Pump();
        }
    }
    // Only the button operations, not hover notifications.
    Log Buttons() const {
        // The filter works on a copy and leaves log as it is, so each call returns the history
        // since the test began or last cleared the log. Tests with a second round therefore look
        // at the size or the last entries.
        Log out;
        for (const auto& e : log)
            if (e.find(".enter") == std::string::npos && e.find(".leave") == std::string::npos)
                out.push_back(e);
        return out;
    }
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

// Runs one scripted sequence per parameter. The suites below supply the cases, and the name of
// each case becomes the test's name, so it must be unique within its suite and made of letters,
// digits or underscores.
class ClickSequences : public MouseRulesTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(ClickSequences, RecordsTheOperationsInOrder) {
    Play(GetParam().steps);
    EXPECT_EQ(Buttons(), GetParam().expected);
    // This has to hold for the cut-off cases as well, where the press ends without the window
    // seeing a release.
    EXPECT_EQ(win::GetCapture(), nullptr) << "every button is up again";
}

// A is at client (10,10)-(60,40) of the form, B at (100,10)-(150,40); the form is 320 x 240.
INSTANTIATE_TEST_SUITE_P(
    Capture, ClickSequences,
    ::testing::Values(SequenceCase{"LeftClickInside",
                                   {MoveStep(20, 20), PressStep(1), MoveStep(25, 22), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.click", "A.up L (15,12)"}},
                      SequenceCase{"ReleaseOverAnotherControlGoesToThePressedOne",
                                   {MoveStep(20, 20), PressStep(1), MoveStep(130, 20), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.up L (120,10)"}},
                      SequenceCase{"ReleaseOutsideTheWindowGoesToThePressedOne",
                                   {MoveStep(20, 20), PressStep(1), MoveStep(500, 400), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.up L (490,390)"}},
                      SequenceCase{"ReleaseJustPastTheRightEdgeIsOutside",
                                   {MoveStep(20, 20), PressStep(1), MoveStep(60, 20), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.up L (50,10)"}},
                      SequenceCase{"LeavingAndComingBackStillClicks",
                                   {MoveStep(20, 20), PressStep(1), MoveStep(200, 200), MoveStep(59, 39),
                                    ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.click", "A.up L (49,29)"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The cases close in on the limits from both sides. A second press after 300 ms and 2 pixels off
// in each direction, (20,20) to (22,18), still pairs; 600 ms, or 3 pixels off in one direction,
// does not. In a pair the second press logs dbl before its down, and its release brings no click.
// A pair is used up once made: of three quick presses the second is the double click and the third
// a plain click again.
INSTANTIATE_TEST_SUITE_P(
    DoubleClick, ClickSequences,
    ::testing::Values(SequenceCase{"SecondPressSoonAndNearIsADoubleClick",
                                   {MoveStep(20, 20), PressStep(1), ReleaseStep(1), WaitStep(300),
                                    MoveStep(22, 18), PressStep(1), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.click", "A.up L (10,10)", "A.dbl",
                                    "A.down L (12,8)", "A.up L (12,8)"}},
                      SequenceCase{"SecondPressTooLateIsAClick",
                                   {MoveStep(20, 20), PressStep(1), ReleaseStep(1), WaitStep(600),
                                    PressStep(1), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.click", "A.up L (10,10)", "A.down L (10,10)",
                                    "A.click", "A.up L (10,10)"}},
                      SequenceCase{"SecondPressTooFarAcrossIsAClick",
                                   {MoveStep(20, 20), PressStep(1), ReleaseStep(1), WaitStep(100),
                                    MoveStep(23, 20), PressStep(1), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.click", "A.up L (10,10)", "A.down L (13,10)",
                                    "A.click", "A.up L (13,10)"}},
                      SequenceCase{"SecondPressTooFarDownIsAClick",
                                   {MoveStep(20, 20), PressStep(1), ReleaseStep(1), WaitStep(100),
                                    MoveStep(20, 23), PressStep(1), ReleaseStep(1)},
                                   {"A.down L (10,10)", "A.click", "A.up L (10,10)", "A.down L (10,13)",
                                    "A.click", "A.up L (10,13)"}},
                      SequenceCase{"SecondPressOnAnotherControlIsAClickThere",
                                   {MoveStep(58, 20), PressStep(1), ReleaseStep(1), WaitStep(50),
                                    MoveStep(101, 20), PressStep(1), ReleaseStep(1)},
                                   {"A.down L (48,10)", "A.click", "A.up L (48,10)", "B.down L (1,10)",
                                    "B.click", "B.up L (1,10)"}},
                      SequenceCase{
                          "ThirdPressStartsANewPair",
                          {MoveStep(20, 20), PressStep(1), ReleaseStep(1), PressStep(1), ReleaseStep(1),
                           PressStep(1), ReleaseStep(1)},
                          {"A.down L (10,10)", "A.click", "A.up L (10,10)", "A.dbl", "A.down L (10,10)",
                           "A.up L (10,10)", "A.down L (10,10)", "A.click", "A.up L (10,10)"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Buttons carry the display's numbers, 1 left, 2 middle and 3 right, and are logged as L, M and R.
// Right and middle presses give no click even when released in place. In the last case the left
// button comes up first over B, at (130,20). If that release freed the capture, the right release
// would go to B; instead A gets both, at 130-10 = 120.
INSTANTIATE_TEST_SUITE_P(
    OtherButtons, ClickSequences,
    ::testing::Values(SequenceCase{"RightPressAndRelease",
                                   {MoveStep(20, 20), PressStep(3), ReleaseStep(3)},
                                   {"A.down R (10,10)", "A.up R (10,10)"}},
                      SequenceCase{"MiddlePressAndRelease",
                                   {MoveStep(20, 20), PressStep(2), ReleaseStep(2)},
                                   {"A.down M (10,10)", "A.up M (10,10)"}},
                      SequenceCase{"RightReleaseElsewhereGoesToThePressedOne",
                                   {MoveStep(20, 20), PressStep(3), MoveStep(130, 20), ReleaseStep(3)},
                                   {"A.down R (10,10)", "A.up R (120,10)"}},
                      SequenceCase{"MiddleReleaseOnTheFormGoesToThePressedOne",
                                   {MoveStep(20, 20), PressStep(2), MoveStep(200, 200), ReleaseStep(2)},
                                   {"A.down M (10,10)", "A.up M (190,190)"}},
                      SequenceCase{
                          "TheCaptureLastsUntilTheLastButtonIsUp",
                          {MoveStep(20, 20), PressStep(1), PressStep(3), MoveStep(130, 20), ReleaseStep(1),
                           ReleaseStep(3)},
                          {"A.down L (10,10)", "A.down R (10,10)", "A.up L (120,10)", "A.up R (120,10)"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A press the window system cuts off ends as cancel mode ends it: released at (-1,-1), no click; the
// next single click is a click again, not the second half of a double click.
INSTANTIATE_TEST_SUITE_P(
    CutOff, ClickSequences,
    ::testing::Values(
        SequenceCase{
            "UnmappedDuringALeftPress",
            {MoveStep(20, 20), PressStep(1), kUnmap, ReleaseStep(1), kMap, PressStep(1), ReleaseStep(1)},
            {"A.down L (10,10)", "A.up L (-1,-1)", "A.down L (10,10)", "A.click", "A.up L (10,10)"}},
        SequenceCase{"UnmappedDuringARightPress",
                     {MoveStep(20, 20), PressStep(3), kUnmap, ReleaseStep(3), kMap},
                     {"A.down R (10,10)", "A.up R (-1,-1)"}},
        SequenceCase{
            "PointerGrabbedByAnotherClientDuringALeftPress",
            {MoveStep(20, 20), PressStep(1), kGrab, ReleaseStep(1), kUngrab, PressStep(1), ReleaseStep(1)},
            {"A.down L (10,10)", "A.up L (-1,-1)", "A.down L (10,10)", "A.click", "A.up L (10,10)"}},
        SequenceCase{"ReleaseNeverSeenThenAPress",
                     {MoveStep(20, 20), PressStep(1), UnseenReleaseStep(1), PressStep(1), ReleaseStep(1)},
                     {"A.down L (10,10)", "A.up L (-1,-1)", "A.down L (10,10)", "A.click", "A.up L (10,10)"}},
        SequenceCase{"ReleaseNeverSeenThenAMove",
                     {MoveStep(20, 20), PressStep(2), UnseenReleaseStep(2), MoveStep(130, 20)},
                     {"A.down M (10,10)", "A.up M (-1,-1)"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A graphic control holds the capture through its parent's window; a press on it cut off by an unmap
// still reaches its MouseUp (the product picture hides its pressed picture there).
TEST_F(MouseRulesTest, APressOnAGraphicControlCutOffByAnUnmapEndsToo) {
    // Takes the place of a Probe here, because the image reports through its event properties. It
    // carries a pointer to the log since a local struct cannot reach the fixture's members by
    // itself.
    struct Recorder {
        Log* log;
        void Down(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
            log->push_back("G.down (" + std::to_string(x) + "," + std::to_string(y) + ")");
        }
        void Up(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
            log->push_back("G.up (" + std::to_string(x) + "," + std::to_string(y) + ")");
        }
    } recorder{&log};
    auto* image = new vcl::TImage(form);
    image->SetParent(form);
    // Clear of both probes, which end at y = 40. The press at (20,110) falls at (10,10) inside the
    // image.
    image->SetBounds(10, 100, 50, 50);
    image->OnMouseDown = vcl::TMouseEvent::Bind<&Recorder::Down>(&recorder);
    image->OnMouseUp = vcl::TMouseEvent::Bind<&Recorder::Up>(&recorder);
    // The log is emptied for each button, so both rounds can be compared with the same two
    // entries. It is compared unfiltered, as the point pressed lies on neither probe.
    for (int button : {1, 3}) {
        SCOPED_TRACE(button);
        log.clear();
        // The unmap alone must end the press. The release that follows, with the window off the
        // screen, must not add a second G.up, and the final map puts the window back for the next
        // round.
        Play({MoveStep(20, 110), PressStep(button), kUnmap, ReleaseStep(button), kMap});
        EXPECT_EQ(log, (Log{"G.down (10,10)", "G.up (-1,-1)"}));
        EXPECT_EQ(win::GetCapture(), nullptr);
    }
}

TEST_F(MouseRulesTest, EveryButtonCapturesUntilItIsUp) {
    for (int button : {1, 3, 2}) {
        SCOPED_TRACE(button);
        Play({MoveStep(20, 20), PressStep(button)});
        // Checked between press and release, hence two calls of Play. The capture belongs to the
        // probe's own window and not to the form's.
        EXPECT_EQ(win::GetCapture(), a->Handle());
        Play({ReleaseStep(button)});
        EXPECT_EQ(win::GetCapture(), nullptr);
    }
}

// The user is faster than the program: press, leave and release all wait in the queue before the
// press is handled. The release must still reach the control that the press captured it for.
TEST_F(MouseRulesTest, ReleaseQueuedBeforeThePressIsHandledStillReachesThePressedControl) {
    // The move is handled first so that the pointer is known to be over A. Play is no use from
    // here on, because it would handle the press before the pointer leaves.
    MoveTo(20, 20);
    Pump();
    headless->Press(1);
    MoveToScreen(900, 700);
    headless->Release(1);
    Pump();
    // The form's client area starts at (50,60) on the screen and A at (10,10) in it, so A's corner
    // is at (60,70). The release at (900,700) is therefore (840,630) for A, far outside it, and
    // gives no click.
    EXPECT_EQ(Buttons(), (Log{"A.down L (10,10)", "A.up L (840,630)"}));
    EXPECT_EQ(win::GetCapture(), nullptr) << "the capture must not outlive the press";
}

TEST_F(MouseRulesTest, DisablingTheWindowDuringALeftPressCancelsIt) {
    Play({MoveStep(20, 20), PressStep(1)});
    ASSERT_EQ(win::GetCapture(), a->Handle());
    // No messages are pumped between this call and the checks below, so the cancelling must be
    // complete when EnableWindow returns.
    win::EnableWindow(form->Handle(), false);
    EXPECT_EQ(Buttons(), (Log{"A.down L (10,10)", "A.up L (-1,-1)"}));
    EXPECT_EQ(win::GetCapture(), nullptr);
    Play({ReleaseStep(1)});
    EXPECT_EQ(Buttons().size(), 2u) << "the real release reaches nobody in a disabled window";
    win::EnableWindow(form->Handle(), true);
    // A second is well past the double click time, since 600 ms already counts as too late. The
    // press must then give down, click and up, not a double click.
    Play({WaitStep(1000), PressStep(1), ReleaseStep(1)});
    EXPECT_EQ(Buttons().back(), "A.up L (10,10)") << "the control works again afterwards";
    // The log holds the two cancelled entries followed by down, click and up, so the click is the
    // last but one.
    EXPECT_EQ(Buttons()[Buttons().size() - 2], "A.click");
}

TEST_F(MouseRulesTest, DisablingTheWindowDuringARightPressCancelsItToo) {
    Play({MoveStep(20, 20), PressStep(3)});
    // A right press never leads to a click, but it holds the capture just the same. Cancelling
    // must release it and send the closing up at (-1,-1) here too.
    win::EnableWindow(form->Handle(), false);
    EXPECT_EQ(Buttons(), (Log{"A.down R (10,10)", "A.up R (-1,-1)"}));
    EXPECT_EQ(win::GetCapture(), nullptr);
    win::EnableWindow(form->Handle(), true);
}

TEST_F(MouseRulesTest, AnExceptionInClickIsReportedAndTheProgramGoesOn) {
    std::vector<std::string> boxes;
    // Stands in for the message box and answers OK at once. It holds a reference to the local
    // boxes, and PlatformTest::TearDown removes it.
    win::SetMessageBoxHook([&](win::HWND, std::string_view text, std::string_view caption, win::UINT) {
        boxes.push_back(std::string(caption) + ": " + std::string(text));
        return win::IDOK;
    });
    a->throwOnClick = true;
    Play({MoveStep(20, 20), PressStep(1), ReleaseStep(1)});
    // The caption is the application title given in PlatformTest::SetUp. Probe::Click throws the
    // text without a full stop, and the report adds it.
    EXPECT_EQ(boxes, (Log{"Setup: Cannot click here."}));
    // The probe logs the click before it throws, so the entry is there, and the up after it shows
    // that the exception did not cut the release short.
    EXPECT_EQ(Buttons(), (Log{"A.down L (10,10)", "A.click", "A.up L (10,10)"})) << "the press still ends";
    EXPECT_EQ(win::GetCapture(), nullptr);
    a->throwOnClick = false;
    Play({WaitStep(1000), PressStep(1), ReleaseStep(1)});
    EXPECT_EQ(Buttons().back(), "A.up L (10,10)");
}

// ----- hit testing -----

class HitTest : public MouseRulesTest {
protected:
    // The base SetUp must run first, as it creates the form that the new probes need as parent. C
    // covers (40,30)-(80,60) and shares (40,30)-(60,40) with A. No pointers are kept to W and H: a
    // hit on either would come back from TagOf as "another window" and fail the comparison.
    void SetUp() override {
        MouseRulesTest::SetUp();
        // C is a later sibling over A's lower right corner; Z and the strips have no area.
        c = new Probe(form, "C", &log, win::Bounds(40, 30, 40, 30));
        z = new Probe(form, "Z", &log, win::Bounds(200, 100, 0, 0));
        new Probe(form, "W", &log, win::Bounds(200, 150, 0, 20));
        new Probe(form, "H", &log, win::Bounds(220, 150, 20, 0));
        Pump();
    }
    // Turns a window handle into a name, so that a failed check shows which window was hit instead
    // of a bare handle.
    std::string TagOf(win::HWND hit) {
        if (!hit) return "none";
        if (hit == form->Handle()) return "form";
        for (auto [probe, tag] : {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}, std::pair{z, "Z"}})
            if (hit == probe->Handle()) return tag;
        return "another window";
    }
    Probe* c = nullptr;
    Probe* z = nullptr;
};

TEST_F(HitTest, TheTopMostWindowWithAreaAtThePointIsHit) {
    struct Case {
        int x, y;
        const char* expected;  // a probe's tag, "form", or nullptr for none of ours
    };
    // Left and top edges belong to a control, right and bottom edges do not: (79,59) is still C,
    // (80,59) is the form. (40,30) lies in both A and C and goes to C, while (59,29) is one row
    // above C and stays with A. (200,155) and (225,150) lie along the strips W and H and must fall
    // through to the form. The form ends the same way, with (319,239) its last point.
    const Case cases[] = {
        {20, 20, "A"},    {45, 35, "C"},      {59, 29, "A"},       {40, 30, "C"},      {79, 59, "C"},
        {80, 59, "form"}, {200, 100, "form"}, {200, 155, "form"},  {225, 150, "form"}, {130, 20, "B"},
        {0, 0, "form"},   {319, 239, "form"}, {320, 100, nullptr}, {-1, 100, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        MoveTo(k.x, k.y);
        Pump();
        EXPECT_EQ(TagOf(win::WindowFromPoint(ScreenOf(k.x, k.y))), k.expected ? k.expected : "none");
    }
}

TEST_F(HitTest, APressGoesToTheUpperOfTwoOverlappingSiblings) {
    Play({MoveStep(45, 35), PressStep(1), ReleaseStep(1)});
    // The same point is (45-40,35-30) = (5,5) for C. A, underneath, must log nothing.
    EXPECT_EQ(Buttons(), (Log{"C.down L (5,5)", "C.click", "C.up L (5,5)"}));
}

TEST_F(HitTest, BringingTheLowerSiblingToTheTopMakesItTheOneHit) {
    // Only the order of the siblings changes. The point that was C's in the test above is now A's,
    // at (35,25).
    win::BringWindowToTop(a->Handle());
    Play({MoveStep(45, 35), PressStep(1), ReleaseStep(1)});
    EXPECT_EQ(Buttons(), (Log{"A.down L (35,25)", "A.click", "A.up L (35,25)"}));
}

TEST_F(HitTest, AZeroSizeControlNeverGetsInput) {
    Play(
        {MoveStep(200, 100), PressStep(1), ReleaseStep(1), MoveStep(200, 150), PressStep(3), ReleaseStep(3)});
    // The whole log is checked, so a hover notification would fail the test as well. Both points
    // lie outside A, B and C, and the form that gets the presses does not write to the log.
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace platform_test

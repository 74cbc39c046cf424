// The idle processing: CM_MOUSELEAVE and CM_MOUSEENTER follow the control under the pointer.
#include <regex>

#include "PlatformFixture.h"

namespace platform_test {
namespace {

class IdleTest : public FormTest {
protected:
    // Only the hover notifications.
    Log Hover() const {
        Log out;
        for (const auto& e : log)
            if (e.find(".enter") != std::string::npos || e.find(".leave") != std::string::npos)
                out.push_back(e);
        return out;
    }
};

TEST_F(IdleTest, LeaveGoesToTheOldControlBeforeEnterToTheNew) {
    MoveTo(20, 20);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter"}));
    EXPECT_EQ(vcl::Application->MouseControl(), a);
    MoveTo(130, 20);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "B.enter"}));
    MoveTo(200, 200);  // the form itself
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "B.enter", "B.leave"}));
    EXPECT_EQ(vcl::Application->MouseControl(), form);
}

TEST_F(IdleTest, MovingWithinOneControlChangesNothing) {
    MoveTo(20, 20);
    Pump();
    MoveTo(50, 35);
    Pump();
    MoveTo(11, 11);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter"}));
}

TEST_F(IdleTest, WhileAControlHoldsTheCaptureOnlyItIsTold) {
    MoveTo(20, 20);
    Pump();
    headless->Press(1);
    Pump();
    MoveTo(130, 20);  // over B, A still holds the capture
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave"})) << "B is not entered while A holds the capture";
    MoveTo(200, 200);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave"})) << "B, never entered, is not left either";
    MoveTo(30, 30);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "A.enter"}));
    headless->Release(1);
    Pump();
    MoveTo(130, 20);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "A.enter", "A.leave", "B.enter"}))
        << "after the release both are told again";
}

// A control reached while another holds the capture is remembered without being told; once the
// capture has ended, the next idle run enters it. It is never left without having been entered.
TEST_F(IdleTest, AControlReachedDuringACaptureIsEnteredWhenTheCaptureEnds) {
    MoveTo(20, 20);
    Pump();
    headless->Press(1);
    Pump();
    MoveTo(130, 20);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave"}));
    headless->Release(1);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "B.enter"}));
    EXPECT_EQ(vcl::Application->MouseControl(), b);
    MoveTo(200, 200);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "B.enter", "B.leave"}));
}

// The user is faster than the program: the pointer moves from A onto B and presses there before an
// idle run. A was entered, so it is left, although B holds the capture.
TEST_F(IdleTest, AnEnteredControlIsLeftWhileAnotherHoldsTheCapture) {
    MoveTo(20, 20);
    Pump();
    MoveTo(130, 20);
    headless->Press(1);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "B.enter"}));
    headless->Release(1);
    Pump();
}

TEST_F(IdleTest, NothingChangesUntilTheMessagesAreProcessed) {
    MoveTo(20, 20);
    MoveTo(130, 20);
    EXPECT_TRUE(Hover().empty()) << "the program is busy: no idle run yet";
    EXPECT_EQ(vcl::Application->MouseControl(), nullptr);
    Pump();
    // The idle processing ran once, after both moves: A was never under the pointer at an idle run.
    EXPECT_EQ(Hover(), (Log{"B.enter"}));
}

TEST_F(IdleTest, AControlPassedOverWhileBusyIsNeverTold) {
    MoveTo(130, 20);
    Pump();
    MoveTo(20, 20);
    MoveTo(200, 200);
    Pump();
    EXPECT_EQ(Hover(), (Log{"B.enter", "B.leave"}));
}

// Leaving the window is input: the idle run after it finds no control under the pointer.
TEST_F(IdleTest, LeavingTheWindowLeavesTheLastControl) {
    MoveTo(20, 20);
    Pump();
    MoveToScreen(900, 700);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave"}));
    EXPECT_EQ(vcl::Application->MouseControl(), nullptr);
}

// A window the program shows under a resting pointer has the pointer: the control there is entered,
// and left when the pointer leaves the window.
TEST_F(IdleTest, AWindowShownUnderARestingPointerEntersTheControlThere) {
    form->Hide();
    Pump();
    MoveTo(20, 20);
    Pump();
    EXPECT_TRUE(Hover().empty());
    form->Show();
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter"}));
    MoveToScreen(900, 700);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave"}));
}

TEST_F(IdleTest, ComingBackFromOutsideEntersAgain) {
    MoveTo(20, 20);
    Pump();
    MoveToScreen(900, 700);
    win::PostMessage(form->Handle(), win::WM_USER, 0, 0);
    Pump();
    MoveTo(25, 25);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "A.enter"}));
}

TEST_F(IdleTest, ADestroyedControlIsForgottenAndNotToldAnything) {
    MoveTo(20, 20);
    Pump();
    delete a;
    a = nullptr;
    EXPECT_EQ(vcl::Application->MouseControl(), nullptr);
    MoveTo(130, 20);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "B.enter"}));
}

}  // namespace
}  // namespace platform_test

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
            if (e.find(".enter") != std::string::npos || e.find(".leave") != std::string::npos) out.push_back(e);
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

// The rule as stated: a control entered while another held the capture is remembered without being
// told, so it gets no enter after the release, and later a leave without an enter.
TEST_F(IdleTest, AControlReachedDuringACaptureIsRememberedUntold) {
    MoveTo(20, 20);
    Pump();
    headless->Press(1);
    Pump();
    MoveTo(130, 20);
    Pump();
    headless->Release(1);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave"}));
    EXPECT_EQ(vcl::Application->MouseControl(), b);
    MoveTo(200, 200);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave", "B.leave"}));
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

// Leaving the window sends the program no message, so the idle processing does not run: the last
// control stays entered until the next message has been handled.
TEST_F(IdleTest, AfterThePointerLeavesTheWindowTheLastControlStaysEnteredUntilTheNextMessage) {
    MoveTo(20, 20);
    Pump();
    MoveToScreen(900, 700);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter"})) << "no message was handled since the pointer left";
    EXPECT_EQ(vcl::Application->MouseControl(), a);
    win::PostMessage(form->Handle(), win::WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(Hover(), (Log{"A.enter", "A.leave"}));
    EXPECT_EQ(vcl::Application->MouseControl(), nullptr);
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

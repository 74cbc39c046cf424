// How a message box behaves while it is up: what dismisses it and what does not, the owner disabled
// (and its mouse capture cancelled) until it is gone, other windows still painted, a quit request
// passed on; and the hook and the console fallback that stand in for the box.
#include <functional>
#include <string>

#include "MessageBoxTestSupport.h"

namespace win::test {
namespace {

class MessageBoxModal : public MessageBoxTest {
public:
    // The box is gone: the owner (or nothing) is on top again.
    bool BoxGone() { return Screen().TopWindow() == nullptr || Screen().TopWindow()->title != "Setup"; }
};

TEST_F(MessageBoxModal, DismissedByKeysClickAndCloseRequest) {
    const struct {
        const char* name;
        std::function<void(MessageBoxModal&)> act;
    } cases[] = {
        {"Enter", [](MessageBoxModal& t) { t.Screen().Key(VK_RETURN); }},
        {"Space", [](MessageBoxModal& t) { t.Screen().Key(VK_SPACE); }},
        {"Escape", [](MessageBoxModal& t) { t.Screen().Key(VK_ESCAPE); }},
        {"click on OK", [](MessageBoxModal& t) { t.Click(t.ButtonCentre()); }},
        {"close request", [](MessageBoxModal& t) { t.Screen().RequestClose(&t.Box()); }},
        {"Alt+F4", [](MessageBoxModal& t) { t.Screen().Key(VK_F4, true); }},
    };
    for (const auto& c : cases) {
        ResetWindowSystem();
        HWND owner = MakeWindow({100, 100, 700, 500});
        // MessageBox returns IDOK also when the script runs out, so the result alone proves
        // nothing. The count of waits without a step does: it must not grow. It runs on over the
        // cases, as ResetWindowSystem keeps the display, hence the comparison with its value
        // before.
        int waitsBefore = Display().WaitsAfterScript();
        Display().Then([&] { c.act(*this); });
        EXPECT_EQ(MessageBox(owner, "Disk full", "Setup", MB_OK | MB_ICONSTOP), IDOK) << c.name;
        EXPECT_EQ(Display().WaitsAfterScript(), waitsBefore) << c.name << " did not dismiss the box";
        EXPECT_TRUE(BoxGone()) << c.name;
    }
}

TEST_F(MessageBoxModal, OtherKeysAndClicksBesideTheButtonLeaveItUp) {
    // A click needs both its press and its release on the button; each half alone is tried here,
    // as is the other mouse button.
    const struct {
        const char* name;
        std::function<void(MessageBoxModal&)> act;
    } cases[] = {
        {"Tab", [](MessageBoxModal& t) { t.Screen().Key(VK_TAB); }},
        {"F4 without Alt", [](MessageBoxModal& t) { t.Screen().Key(VK_F4); }},
        {"click on the icon",
         [](MessageBoxModal& t) {
             t.Click(t.OnBox({20, 20}));
         }},
        {"pressed on OK, released beside it",
         [](MessageBoxModal& t) {
             t.Press(t.ButtonCentre());
             t.Release(t.OnBox({20, 20}));
         }},
        {"pressed beside OK, released on it",
         [](MessageBoxModal& t) {
             t.Press(t.OnBox({20, 20}));
             t.Release(t.ButtonCentre());
         }},
        {"right click on OK",
         [](MessageBoxModal& t) {
             t.Screen().MovePointer(t.ButtonCentre().X, t.ButtonCentre().Y);
             t.Screen().Press(3);
             t.Screen().Release(3);
         }},
    };
    for (const auto& c : cases) {
        ResetWindowSystem();
        HWND owner = MakeWindow({100, 100, 700, 500});
        bool stillUp = false;
        Display().Then([&] { c.act(*this); });
        // This step runs at the next wait, after the input from act has been handled, so it sees
        // the outcome. Had act closed the box, the step would not run in this call and stillUp
        // would stay false.
        Display().Then([&] { stillUp = Box().title == "Setup"; });
        int waitsBefore = Display().WaitsAfterScript();
        EXPECT_EQ(MessageBox(owner, "Disk full", "Setup", MB_OK), IDOK) << c.name;
        EXPECT_TRUE(stillUp) << c.name;
        // Exactly one wait beyond the script: the one that ends the box.
        EXPECT_EQ(Display().WaitsAfterScript(), waitsBefore + 1) << c.name;
    }
}

TEST_F(MessageBoxModal, ButtonLooksPressedWhileHeldOnIt) {
    HWND owner = MakeWindow({100, 100, 700, 500});
    TRect button;
    Pixel up = 0, held = 0, heldOff = 0;
    // Reads the screen afresh at each call, at a place measured once while the button was raised,
    // so the three samples are of the same pixel.
    auto bevel = [&] { return Box().screen.At(button.Left + 1, button.Top + 1); };
    Display().Then([&] {
        button = FindButton(Box().screen);
        up = bevel();
        Press(ButtonCentre());
    });
    Display().Then([&] {
        held = bevel();
        TPoint icon = OnBox({20, 20});
        Screen().MovePointer(icon.X, icon.Y);
    });
    Display().Then([&] {
        heldOff = bevel();
        Release(ButtonCentre());
    });
    MessageBox(owner, "Disk full", "Setup", MB_OK);
    EXPECT_EQ(up, kWhite);
    EXPECT_NE(held, kWhite);
    EXPECT_EQ(heldOff, kWhite) << "raised again while the pointer is off the button";
}

TEST_F(MessageBoxModal, OwnerIsDisabledWhileUpAndItsCaptureCancelled) {
    for (bool nativeless : {false, true}) {
        ResetWindowSystem();
        MessageRecorder recorder;
        HWND owner = MakeWindow({100, 100, 700, 500}, &recorder, nativeless);
        SetCapture(owner);
        // Both start values are the opposite of what is expected, so a step that never ran fails
        // the test.
        bool enabledWhileUp = true;
        HWND captureWhileUp = owner;
        Display().Then([&] {
            enabledWhileUp = IsWindowEnabled(owner);
            captureWhileUp = GetCapture();
            // Drops what came before and during the opening of the box, so that the counts cover
            // the click alone and the last message is the one sent on closing.
            recorder.messages.clear();
            Click({110, 110});  // on the owner, beside the box
            Screen().Key(VK_RETURN);
        });
        MessageBox(owner, "Disk full", "Setup", MB_OK | MB_ICONSTOP);
        EXPECT_FALSE(enabledWhileUp) << nativeless;
        EXPECT_EQ(captureWhileUp, nullptr) << nativeless;
        EXPECT_EQ(recorder.Count(WM_LBUTTONDOWN) + recorder.Count(WM_LBUTTONUP), 0) << nativeless;
        EXPECT_TRUE(IsWindowEnabled(owner)) << nativeless;
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back(), std::make_pair(WM_ENABLE, WPARAM(1))) << nativeless;
    }
}

TEST_F(MessageBoxModal, CancelsModeOfTheOwnersCapture) {
    MessageRecorder recorder;
    HWND owner = MakeWindow({100, 100, 700, 500}, &recorder);
    SetCapture(owner);
    // No step is queued: the box comes up and ends at its first wait, which is enough to see the
    // capture cancelled, once and not twice.
    MessageBox(owner, "Disk full", "Setup", MB_OK);
    EXPECT_EQ(recorder.Count(WM_CANCELMODE), 1);
}

TEST_F(MessageBoxModal, WindowDisabledBeforeStaysDisabled) {
    HWND owner = MakeWindow({100, 100, 700, 500});
    EnableWindow(owner, false);
    MessageBox(owner, "Disk full", "Setup", MB_OK);
    // The box has to put back the state it found; enabling the owner regardless would wake a
    // window the program had disabled.
    EXPECT_FALSE(IsWindowEnabled(owner));
}

TEST_F(MessageBoxModal, OtherWindowsKeepPainting) {
    MessageRecorder recorder;
    HWND owner = MakeWindow({100, 100, 700, 500}, &recorder);
    int paintsWhileUp = 0;
    Display().Then([&] {
        recorder.messages.clear();
        // Invalidating gives no input, so the display hands the loop an empty event to make it go
        // round and paint. By the next step exactly one WM_PAINT must have come: none would mean
        // the owner was starved, more that it was painted over and over.
        InvalidateRect(owner, nullptr, true);
    });
    Display().Then([&] {
        paintsWhileUp = recorder.Count(WM_PAINT);
        Screen().Key(VK_RETURN);
    });
    MessageBox(owner, "Disk full", "Setup", MB_OK);
    EXPECT_EQ(paintsWhileUp, 1);
}

TEST_F(MessageBoxModal, QuitRequestEndsTheBoxAndIsPassedOn) {
    HWND owner = MakeWindow({100, 100, 700, 500});
    int waitsBefore = Display().WaitsAfterScript();
    Display().Then([] { PostQuitMessage(0); });
    EXPECT_EQ(MessageBox(owner, "Disk full", "Setup", MB_OK), IDOK);
    EXPECT_EQ(Display().WaitsAfterScript(), waitsBefore);
    EXPECT_TRUE(BoxGone());
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The box's loop met the quit message first; it must be found in the queue again afterwards,
    // or the program's own loop would never learn of it.
    MSG msg;
    ASSERT_TRUE(PeekMessage(msg, true));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(MessageBoxModal, HookReplacesTheBox) {
    HWND owner = MakeWindow({100, 100, 700, 500});
    std::string seen;
    SetMessageBoxHook([&](HWND o, std::string_view text, std::string_view caption, UINT type) {
        seen = std::string(caption) + "|" + std::string(text) + "|" + std::to_string(type) + "|" +
               (o == owner ? "owner" : "other");
        return 7;
    });
    // The result 7 is not one an OK box gives, so it can be told to come from the hook. MB_OK is 0
    // and MB_ICONSTOP 16, so the type arrives as 16.
    EXPECT_EQ(MessageBox(owner, "Disk full", "Setup", MB_OK | MB_ICONSTOP), 7);
    EXPECT_EQ(seen, "Setup|Disk full|16|owner");
    EXPECT_EQ(Screen().Windows().size(), 1u) << "no box was shown";

    // An empty hook brings the box itself back.
    SetMessageBoxHook({});
    bool shown = false;
    Display().Then([&] { shown = Box().title == "Setup"; });
    EXPECT_EQ(MessageBox(owner, "Disk full", "Setup", MB_OK), IDOK);
    EXPECT_TRUE(shown);
}

// A plain TEST, since the fixture's SetUp would install a display. The assertion makes sure no
// earlier test left one installed, or the box would go there instead of to standard error.
TEST(MessageBoxWithoutDisplay, WritesToStandardError) {
    ASSERT_FALSE(backend::Installed());
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Resource TFORM1 not found.", "Application Error", MB_TASKMODAL), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Application Error: Resource TFORM1 not found.\n");
}

}  // namespace
}  // namespace win::test

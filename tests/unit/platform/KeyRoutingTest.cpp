// Keys through the window tree and the form: the focus window gets them with their repeat flag, the
// form's dialog step takes its own keys first, the focus moves over the tab stops in reading order,
// and the focus survives the keyboard going away and coming back, and a focused control's death.
#include <cstdio>
#include <memory>

#include "PlatformFixture.h"

namespace platform_test {
namespace {

// Records the keys and focus changes it receives: "N.down 41", "N.down 41 repeat", "N.up 41",
// "N.focus", "N.unfocus", with the shift state as "+shift".
class KeyProbe : public vcl::TCustomControl {
public:
    KeyProbe(vcl::TWinControl* parent, std::string tag, Log* log, win::TRect bounds)
        : vcl::TCustomControl(parent), tag_(std::move(tag)), log_(log) {
        SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        SetParent(parent);
        SetTabStop(true);
    }

protected:
    void WMKeyDown(vcl::TMessage& m) override {
        repeat_ = vcl::IsKeyRepeat(m.LParam);
        vcl::TCustomControl::WMKeyDown(m);
    }
    void KeyDown(win::WORD& key, vcl::TShiftState shift) override {
        log_->push_back(tag_ + ".down " + Hex(key) + (repeat_ ? " repeat" : "") + Shift(shift));
    }
    void KeyUp(win::WORD& key, vcl::TShiftState shift) override {
        log_->push_back(tag_ + ".up " + Hex(key) + Shift(shift));
    }
    void WMSetFocus(vcl::TMessage& m) override {
        vcl::TCustomControl::WMSetFocus(m);
        log_->push_back(tag_ + ".focus");
    }
    void WMKillFocus(vcl::TMessage& m) override {
        vcl::TCustomControl::WMKillFocus(m);
        log_->push_back(tag_ + ".unfocus");
    }

private:
    static std::string Hex(unsigned v) {
        char s[8];
        std::snprintf(s, sizeof s, "%X", v);
        return s;
    }
    static std::string Shift(vcl::TShiftState shift) { return (shift & vcl::ssShift) ? " +shift" : ""; }

    std::string tag_;
    Log* log_;
    bool repeat_ = false;
};

class KeyRoutingTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        vcl::Application->CreateForm(form);
        form->SetBounds(50, 60, 320, 240);
        // Inserted out of reading order: the tab order is top to bottom, then left to right.
        low = new KeyProbe(form, "Low", &log, win::Bounds(10, 100, 50, 30));
        right = new KeyProbe(form, "Right", &log, win::Bounds(100, 10, 50, 30));
        left = new KeyProbe(form, "Left", &log, win::Bounds(10, 10, 50, 30));
        form->Show();
        Pump();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
        headless->FocusKeyboard(window);
        Pump();
    }
    Log Take() {
        Log taken;
        taken.swap(log);
        return taken;
    }

    vcl::TForm* form = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
    Log log;
    KeyProbe* low = nullptr;
    KeyProbe* right = nullptr;
    KeyProbe* left = nullptr;
};

TEST_F(KeyRoutingTest, TheFormPassesTheKeyboardToItsFirstTabStopInReadingOrder) {
    EXPECT_EQ(Take(), (Log{"Left.focus"}));
    ASSERT_EQ(form->TabStops().size(), 3u);
    EXPECT_EQ(form->TabStops()[0], left);
    EXPECT_EQ(form->TabStops()[1], right);
    EXPECT_EQ(form->TabStops()[2], low);
}

TEST_F(KeyRoutingTest, KeysReachTheFocusedControlWithTheirRepeatsAndShift) {
    Take();
    headless->KeyDown('A');
    headless->KeyDown('A');  // held: the display repeats the press
    headless->KeyUp('A');
    headless->KeyDown('A');
    headless->KeyDown('B', win::MK_SHIFT);
    headless->KeyUp('B', win::MK_SHIFT);
    Pump();
    EXPECT_EQ(Take(), (Log{"Left.down 41", "Left.down 41 repeat", "Left.up 41", "Left.down 41",
                           "Left.down 42 +shift", "Left.up 42 +shift"}));
}

// The dialog's navigation keys never reach the control; the first shows the focus, the next move it.
TEST_F(KeyRoutingTest, NavigationKeysMoveTheFocusAndStayWithTheForm) {
    Take();
    EXPECT_FALSE(form->FocusCuesShown());
    headless->Key(win::VK_TAB);
    Pump();
    EXPECT_TRUE(form->FocusCuesShown());
    EXPECT_TRUE(left->FocusCuesShown());
    headless->Key(win::VK_TAB);
    headless->Key(win::VK_DOWN);
    headless->KeyDown(win::VK_TAB, win::MK_SHIFT);
    Pump();
    EXPECT_EQ(Take(), (Log{"Left.up 9", "Left.unfocus", "Right.focus", "Right.up 9", "Right.unfocus",
                           "Low.focus", "Low.up 28", "Low.unfocus", "Right.focus"}));
}

// Keys held while the keyboard is away were released where the window could not see: a press after
// its return is a new one. The focused control is told it lost the focus, and gets it back.
TEST_F(KeyRoutingTest, TheKeyboardGoingAwayForgetsHeldKeysAndKeepsTheFocusControl) {
    headless->Key(win::VK_TAB);
    headless->Key(win::VK_TAB);
    headless->KeyDown('A');
    Pump();
    Take();
    headless->FocusKeyboard(nullptr);
    Pump();
    EXPECT_EQ(win::GetFocus(), nullptr);
    headless->FocusKeyboard(window);
    headless->KeyDown('A');
    Pump();
    EXPECT_EQ(Take(), (Log{"Right.unfocus", "Right.focus", "Right.down 41"}));
}

TEST_F(KeyRoutingTest, AFocusedControlDestroyedLeavesTheKeysToTheForm) {
    headless->Key(win::VK_TAB);
    headless->Key(win::VK_TAB);
    Pump();
    delete right;
    right = nullptr;
    EXPECT_EQ(win::GetFocus(), nullptr);
    Take();
    headless->KeyDown('A');
    Pump();
    EXPECT_EQ(Take(), (Log{"Left.focus", "Left.down 41"}));
}

// Escape closes a dialog-framed form only, as dialog boxes do.
TEST_F(KeyRoutingTest, EscapeClosesOnlyADialog) {
    headless->Key(win::VK_ESCAPE);
    Pump();
    EXPECT_FALSE(vcl::Application->Terminated());
    form->SetBorderStyle(vcl::bsDialog);
    headless->Key(win::VK_ESCAPE);
    Pump();
    EXPECT_TRUE(vcl::Application->Terminated());
}

}  // namespace
}  // namespace platform_test

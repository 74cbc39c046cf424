// A whole headless session of the launcher, from start-up through hover, press, click and close:
// run plainly, and under valgrind's memcheck when it is installed.
#include <gtest/gtest.h>

#include <optional>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/backend/headless/Headless.h"

namespace {

using win::backend::HeadlessBackend;
using win::backend::HeadlessWindow;

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<HeadlessBackend>();
        headless = backend.get();
        platform.emplace(std::move(backend));
        launcher::RegisterLauncherClasses();
    }
    void TearDown() override { platform.reset(); }
    void At(int x, int y) {
        win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + x, c.Top + y);
        vcl::Application->ProcessMessages();
    }
    void Click(int button) {
        headless->Press(button);
        vcl::Application->ProcessMessages();
        headless->Release(button);
        vcl::Application->ProcessMessages();
        headless->Advance(1000);  // the next press is no double click
    }

    std::optional<vcl::Platform> platform;
    HeadlessBackend* headless = nullptr;
    HeadlessWindow* window = nullptr;
};

TEST_F(Session, StartHoverPressClickAndClose) {
    vcl::Application->SetTitle("Setup");
    vcl::Application->CreateForm(launcher::Form1);
    launcher::Form1->Show();
    vcl::Application->ProcessMessages();
    window = static_cast<HeadlessWindow*>(win::GetNativeWindow(launcher::Form1->Handle()));
    ASSERT_NE(window, nullptr);

    At(300, 95);  // entry 1 lights up
    EXPECT_TRUE(launcher::Form1->HotSpot1->Hot());
    At(113, 181);  // the product picture, pressed and released with each button
    for (int button : {1, 2, 3}) Click(button);
    EXPECT_FALSE(launcher::Form1->Image3->Visible());
    At(250, 267);  // Exit
    Click(1);
    vcl::Application->Run();  // ends at the quit message that Exit posted
    EXPECT_TRUE(vcl::Application->Terminated());
}

}  // namespace

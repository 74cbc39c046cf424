// The real launcher window, built from the real resources on the headless backend.
#pragma once
#include <gtest/gtest.h>

#include <optional>

#include "launcher/Main.h"
#include "vcl/Forms.h"
#include "win/backend/headless/Headless.h"

namespace testing_support {

class HeadlessApp : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<win::backend::HeadlessBackend>(win::TSize{1024, 768}, dpi);
        headless = backend.get();
        platform.emplace(std::move(backend));
        launcher::RegisterLauncherClasses();
        vcl::Application->SetTitle("Setup");
    }
    void TearDown() override { platform.reset(); }
    void Pump() { vcl::Application->ProcessMessages(); }

    std::optional<vcl::Platform> platform;
    win::backend::HeadlessBackend* headless = nullptr;
    int dpi = 96;  // the screen resolution; a fixture may change it in its constructor
};

class LauncherTest : public HeadlessApp {
protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        vcl::Application->CreateForm(launcher::Form1);
        form = launcher::Form1;
        form->Show();
        Pump();
        window = static_cast<win::backend::HeadlessWindow*>(win::GetNativeWindow(form->Handle()));
    }
    // A pixel of the client area as presented.
    win::Pixel At(int x, int y) const { return window->screen.At(x, y); }
    // Moves the pointer to a client point.
    void MoveTo(int x, int y) {
        win::TRect c = window->ClientOnScreen();
        headless->MovePointer(c.Left + x, c.Top + y);
        Pump();
    }

    launcher::TForm1* form = nullptr;
    win::backend::HeadlessWindow* window = nullptr;
};

}  // namespace testing_support
